#pragma once
// Where each target field's value comes from, worked out once a save from the two tables'
// field lists, so that a record is built by offsets alone.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dbase/table_kit.h"
#include "driver/field_table.h"

namespace driver {

struct FieldCarry {
  uint16_t targetOffset = 0;
  uint16_t targetWidth = 0;
  uint16_t sourceOffset = 0;
  uint16_t sourceWidth = 0;  // 0: the source has no field of that name, so blanks
  bool numeric = false;      // a target field of type "N": the number is carried
  uint8_t places = 0;
};

struct CopyPlan {
  std::array<FieldCarry, kFieldTableRows> fields{};
  int count = 0;
  bool memo = false;  // the target has a field of type "M"
};

// Matches every target field with the source field of the same name, whatever the case
// of the names as stored. The status is that of the failing field operation.
int16_t PlanCopy(dbase::TableKit& kit, int16_t source, int16_t target, CopyPlan& plan);

// One target record from one source record, each the bytes of a whole record. Counts the
// numbers that did not fit or were not numbers.
void BuildRecord(const CopyPlan& plan, std::string_view source, std::span<char> target,
                 bool carryDeletedFlag, uint32_t& changedNumbers);

}  // namespace driver
