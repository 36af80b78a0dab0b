#pragma once
// What a table holds beyond the ten operations' arguments: its header's version byte,
// code page and lengths. A save reads them from its source and gives them to the table
// it creates, so that the target keeps the source's code page.
//
//   TableTraits traits;
//   GetTableTraits(kit, source, status, traits);
//   OpenTable(kit, target, status, name, version, 6);   // version 3
//   SetTableTraits(kit, target, status, traits);        // before the first AddField
//   AddField(...) ... FinishCreate(...)
#include <cstdint>

#include "dbase/table_kit.h"

namespace dbase {

struct TableTraits {
  uint8_t versionByte = 0;     // byte 0 as stored (0x03, 0x83, 0x02 ...)
  uint8_t languageDriver = 0;  // byte 29: the code page the text is written in
  uint32_t headerLength = 0;   // H; dBase II: 521
  uint32_t recordLength = 0;   // R, the deletion flag included (GetTableInfo's is 16 bits)
};

void GetTableTraits(TableKit& kit, int16_t handle, int16_t& status, TableTraits& traits);

// On a table being created, before its first AddField (else 105): the language-driver
// byte. versionByte, headerLength and recordLength are not taken: the kit lays them out.
// A dBase II table has no code page byte and takes this as a no-op.
void SetTableTraits(TableKit& kit, int16_t handle, int16_t& status, const TableTraits& traits);

}  // namespace dbase
