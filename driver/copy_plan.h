#pragma once
// Where each target field's value comes from, worked out once a save from the two tables'
// field lists, so that a record is built by offsets alone.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "driver/field_table.h"
#include "driver/value_conversions.h"

namespace driver {

// Bytes carried as they are: a field the edit left alone (same name in any case, type,
// width and places) or the characters of a field whose width changed. Neighbouring
// fields that lie side by side in both records are one span.
struct ByteSpan {
  uint32_t targetOffset = 0;
  uint32_t sourceOffset = 0;
  uint32_t width = 0;
};

struct FieldConversion {
  uint32_t targetOffset = 0;
  uint32_t targetWidth = 0;
  uint32_t sourceOffset = 0;
  uint32_t sourceWidth = 0;
  uint8_t places = 0;
  ConvertValue convert = nullptr;
};

// One bit of Visual FoxPro's hidden _NullFlags field: a value's null mark, or the mark of
// a varying field whose value is shorter than the field.
struct FlagBit {
  uint32_t sourceByte = 0;
  uint32_t targetByte = 0;
  uint8_t sourceMask = 0;
  uint8_t targetMask = 0;
};

// A Visual FoxPro varchar (V, Q) whose width changed. A value shorter than its field
// holds its length in the field's last byte, which its length bit marks; so the value is
// laid anew: its length, not its bytes, says where it ends.
struct VaryingField {
  uint32_t targetOffset = 0;
  uint32_t targetWidth = 0;
  uint32_t sourceOffset = 0;
  uint32_t sourceWidth = 0;
  FlagBit length;  // the source's length bit and the target's
};

struct CopyPlan {
  // The target record before any value: blanks, and zero bytes where the field's value is
  // binary (a binary zero, not four blanks) or the flags of hidden fields.
  std::string blankRecord;
  std::vector<ByteSpan> spans;
  std::vector<FieldConversion> conversions;
  std::vector<FlagBit> flagBits;
  std::vector<VaryingField> varying;
  bool memo = false;                             // the target has a memo field
  const dbase::DialectRules* dialect = nullptr;  // the target's: its memo kind and extension
};

// Values whose value a save changed beyond what the target's places ask for, by kind.
struct ChangedValues {
  uint32_t overflowed = 0;
  uint32_t rounded = 0;
  uint32_t notNumbers = 0;
  uint32_t notConverted = 0;
};

// Matches every target field with the source field sourceOfField gives by its number
// (0 or beyond the span: none, the field stays blank). The status is that of the failing
// field operation.
int16_t PlanCopy(dbase::TableKit& kit, int16_t source, int16_t target,
                 std::span<const int16_t> sourceOfField, CopyPlan& plan);

// For each row from 2 to lastRow, the traits of the source field rowSource gives it when
// that field has the row's type (Visual FoxPro's field flags, autoincrement next value and
// step), so that the target's fields keep them; any other row gets none. Index: the row.
int16_t SourceFieldTraits(dbase::TableKit& kit, int16_t source, const FieldTableRows& rows,
                          std::span<const int16_t> rowSource, int16_t lastRow,
                          std::vector<dbase::FieldTraits>& byRow);

// One target record from one source record, each the bytes of a whole record. A target
// field the source has no field for is blank.
void BuildRecord(const CopyPlan& plan, std::string_view source, std::span<char> target,
                 bool carryDeletedFlag, ChangedValues& changed);

}  // namespace driver
