#pragma once
// Tables of the later dialects built byte by byte, laid out as their own programs write
// them: any version byte, descriptor size and layout, field flags and autoincrement
// values, Visual FoxPro's backlink.
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct DialectField {
  std::string name;
  char type;
  uint16_t width;  // wider than 255: the high byte goes where the places go, as Clipper's
  uint8_t decimals = 0;
  uint8_t flags = 0;
  uint32_t autoNext = 0;
  uint8_t autoStep = 0;
};

struct DialectLayout {
  uint8_t version;
  int prefix = 32;
  int step = 32;
  int typeAt = 11, widthAt = 16, decimalsAt = 17;
  bool visual = false;     // displacement at 12, flags 18, next 19, step 23, 263-byte backlink
  bool seven = false;      // next autoincrement value at 40
  uint8_t tableFlags = 0;  // byte 28
  uint8_t codePage = 0;
  std::string languageName;  // dBase 7: at 32
};

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// The whole file, dated as MemoryTableFiles dates a close (2024-02-29): the header, each
// record padded or cut to R (the widths, the deletion flag and `padding` bytes that no
// field holds), one 0x1A.
std::vector<uint8_t> DialectBytes(const DialectLayout& l, const std::vector<DialectField>& fields,
                                  const std::vector<std::string>& records, uint16_t padding = 0);

// A number as n bytes, least significant first, as FoxPro stores its binary fields.
std::string LittleEndian(uint64_t value, size_t n);
// A big-endian number, the sign bit flipped: dBase 7's I and +.
std::string SevenLong(int32_t value);
// The records of a table file: from its header length, as many as its count says.
std::string RecordBytes(const std::string& file);

// A memo file of 512-byte blocks holding `texts` from block 1. dBase IV and 7: each block
// starts FF FF 08 00 and the length with these 8 bytes, the block size at offset 20.
// dBase III: the text ends with two 0x1A.
std::string DbtFile(const std::vector<std::string>& texts, bool four);

// A dBase 7 table (0x8C, language driver DBWINUS0) with every type of its own: ID +,
// NAME C 12, STAMP @, RATE O, COUNT I, NOTE M; three records, the second deleted, names
// with 8-bit letters, the third record's binary values empty; and its .DBT.
struct TableWithMemo {
  std::string table, memo;
};
TableWithMemo SevenTable();

}  // namespace harness
