/*
 * Builds table and memo files in memory as raw bytes, so that tests can use dialects with
 * different header layouts. A layout says where things go, and DialectBytes writes the header, one
 * descriptor per field and the records from it; RecordBytes goes the other way and finds the
 * records through the lengths and count in the header. SevenTable joins such a table to a memo
 * file from DbtFile, and the block numbers in its records have to match the order of the memo
 * texts. Nothing is kept between calls.
 */
#include "tests/harness/dialect_bytes.h"

#include <cstring>

namespace harness {

// Least significant byte first, over bytes that must already exist: the vector is not grown.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> DialectBytes(const DialectLayout& l, const std::vector<DialectField>& fields,
                                  const std::vector<std::string>& records, uint16_t padding) {
  // The place of the 0x0D that closes the descriptors. The header length is one more, plus the
  // backlink for Visual FoxPro; the dBase 7 table below gives 68 + 48 * 6 = 356 and a header of
  // 357 bytes.
  const size_t end = static_cast<size_t>(l.prefix + l.step * static_cast<int>(fields.size()));
  const size_t h = end + 1 + (l.visual ? 263 : 0);
  uint32_t r = 1u + padding;
  for (const DialectField& f : fields) r += f.width;
  // Zero filling matters: names are copied without a terminator and bytes not set below stay zero.
  std::vector<uint8_t> b(h, 0);
  b[0] = l.version;
  // The year is counted from 1900, so 124 is 2024.
  b[1] = 124;
  b[2] = 2;
  b[3] = 29;
  Put32(b, 4, static_cast<uint32_t>(records.size()));
  b[8] = static_cast<uint8_t>(h);
  b[9] = static_cast<uint8_t>(h >> 8);
  b[10] = static_cast<uint8_t>(r);
  b[11] = static_cast<uint8_t>(r >> 8);
  b[28] = l.tableFlags;
  b[29] = l.codePage;
  // A name here needs a prefix well beyond 32, or the first descriptor would overwrite it.
  std::memcpy(b.data() + 32, l.languageName.data(), l.languageName.size());
  // The first field starts after the deletion flag, at 1.
  uint32_t offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const DialectField& f = fields[i];
    const size_t at = static_cast<size_t>(l.prefix) + static_cast<size_t>(l.step) * i;
    std::memcpy(b.data() + at, f.name.data(), f.name.size());
    b[at + static_cast<size_t>(l.typeAt)] = static_cast<uint8_t>(f.type);
    b[at + static_cast<size_t>(l.widthAt)] = static_cast<uint8_t>(f.width & 0xFF);
    // A width of 300 is 0x12C: 0x2C goes into the width byte and 1 here, and the field's decimals
    // are dropped.
    b[at + static_cast<size_t>(l.decimalsAt)] =
        f.width > 0xFF ? static_cast<uint8_t>(f.width >> 8) : f.decimals;
    if (l.visual) {
      Put32(b, at + 12, offset);
      b[at + 18] = f.flags;
      Put32(b, at + 19, f.autoNext);
      b[at + 23] = f.autoStep;
    } else if (!l.seven) {
      b[at + 18] = f.flags;  // FoxPro 2 as python3-dbf writes it
    }
    if (l.seven) Put32(b, at + 40, f.autoNext);
    offset += f.width;
  }
  b[end] = 0x0D;
  // Taken by copy because resize changes it: short records gain blanks, which also fill the
  // padding bytes, and long ones are cut.
  for (std::string record : records) {
    record.resize(r, ' ');
    b.insert(b.end(), record.begin(), record.end());
  }
  b.push_back(0x1A);
  return b;
}

std::string LittleEndian(uint64_t value, size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i, value >>= 8) bytes[i] = static_cast<char>(value & 0xFF);
  return bytes;
}

// Flipping the sign bit makes plain byte order follow numeric order: -7 becomes 7F FF FF F9 and 1
// becomes 80 00 00 01.
std::string SevenLong(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value) ^ 0x80000000u;
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string RecordBytes(const std::string& file) {
  const auto byte = [&file](size_t at) { return static_cast<uint8_t>(file.at(at)); };
  const size_t header = byte(8) | byte(9) << 8;
  const size_t length = byte(10) | byte(11) << 8;
  // The top byte is widened before the shift, since shifting it as an int could run into the sign
  // bit.
  const size_t count = byte(4) | byte(5) << 8 | byte(6) << 16 | static_cast<size_t>(byte(7)) << 24;
  return file.substr(header, length * count);
}

std::string DbtFile(const std::vector<std::string>& texts, bool four) {
  // Block 0 is the file's header, so the first text lands in block 1.
  std::string file(512, '\0');
  for (const std::string& text : texts) {
    std::string block;
    if (four) {
      // The length 4 is given because the literal contains a zero byte that would otherwise end it
      // early.
      block = std::string("\xFF\xFF\x08\x00", 4) + LittleEndian(text.size() + 8, 4) + text;
    } else {
      block = text + "\x1A\x1A";
    }
    // Rounds up to whole blocks: with the 8-byte start, a text of 504 bytes fills one block and
    // 505 bytes take two.
    block.resize((block.size() + 511) / 512 * 512, '\0');
    file += block;
  }
  // The header holds the number of the next free block; two one-block texts make a file of 1536
  // bytes, so 3.
  file.replace(0, 4, LittleEndian(file.size() / 512, 4));
  if (four) file.replace(20, 2, LittleEndian(512, 2));
  return file;
}

TableWithMemo SevenTable() {
  const DialectLayout layout = {0x8C, 68, 48, 32, 33, 34, false, true, 0, 0x57, "DBWINUS0"};
  // ID's last value is its next autoincrement number, 4, since the records use 1 to 3.
  const std::vector<DialectField> fields = {{"ID", '+', 4, 0, 0, 4}, {"NAME", 'C', 12},
                                            {"STAMP", '@', 8},       {"RATE", 'O', 8},
                                            {"COUNT", 'I', 4},       {"NOTE", 'M', 10}};
  // RATE 0.5 and -2.0 as dBase 7 stores a double: big-endian, positives with the sign bit
  // set, negatives inverted.
  const std::string half("\xBF\xE0\0\0\0\0\0\0", 8),
      minusTwo("\x3F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  const std::string stamp("\x42\xCC\xB1\xDA\x0A\x0E\x1F\x40", 8);
  // Each record must come to 47 characters, the flag and 46 of values. A count that is off would
  // not fail here, as DialectBytes pads or cuts without complaint.
  const std::vector<std::string> records = {
      " " + SevenLong(1) + "Caf\xE9        " + stamp + half + SevenLong(42) + "         1",
      "*" + SevenLong(2) + "Gel\xF6scht    " + stamp + minusTwo + SevenLong(-7) + "         2",
      " " + SevenLong(3) + "\xC6r\xF8         " + std::string(8, '\0') + std::string(8, '\0') +
          std::string(4, '\0') + "          "};
  const std::vector<uint8_t> table = DialectBytes(layout, fields, records);
  // Both texts fit in one block each, so they sit in blocks 1 and 2 as the NOTE values say. A
  // first text of more than 504 bytes would move the second and break its reference.
  return {std::string(table.begin(), table.end()),
          DbtFile({"erste Zeile\r\nzweite: \xE4\xF6\xFC", "weg"}, true)};
}

}  // namespace harness
