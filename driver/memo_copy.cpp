#include "driver/memo_copy.h"

#include <memory>

#include "pc/dos.h"

namespace driver {
namespace {

constexpr uint32_t kCopyBytes = 64 * 1024;

std::string MemoNameFor(const std::string& tableFile, const std::string& extension) {
  const size_t separator = tableFile.find_last_of("\\/:");
  const size_t partStart = separator == std::string::npos ? 0 : separator + 1;
  size_t dot = tableFile.find_last_of('.');
  if (dot == std::string::npos || dot < partStart) dot = tableFile.size();
  return tableFile.substr(0, dot) + extension;
}

uint16_t CopyFile(pc::Machine& machine, uint16_t from, uint16_t to) {
  const auto buffer = std::make_unique<uint8_t[]>(kCopyBytes);
  for (;;) {
    uint32_t got = 0;
    if (const uint16_t error = pc::DosRead(machine, from, buffer.get(), kCopyBytes, got)) {
      return error;
    }
    if (got == 0) return pc::kDosOk;
    uint32_t put = 0;
    if (const uint16_t error = pc::DosWrite(machine, to, buffer.get(), got, put)) return error;
    if (put < got) return pc::kDosDiskFull;  // DOS tells a full disk by the short count
  }
}

}  // namespace

int16_t CopyMemoFile(pc::Machine& machine, const std::string& sourceTableFile,
                     const std::string& memoExtension, SafeTarget& target) {
  uint16_t from = 0;
  const uint16_t error =
      pc::DosOpen(machine, MemoNameFor(sourceTableFile, memoExtension), pc::kDosRead, from);
  if (error == pc::kDosFileNotFound) return 0;
  if (error != pc::kDosOk) return static_cast<int16_t>(error);
  target.memoExtension = memoExtension;
  if (const int16_t status = MakeTemporary(machine, target, target.memoTemp)) {
    pc::DosClose(machine, from);
    return status;
  }
  uint16_t to = 0;
  uint16_t result = pc::DosOpen(machine, target.memoTemp, pc::kDosWrite, to);
  if (result == pc::kDosOk) {
    result = CopyFile(machine, from, to);
    const uint16_t closed = pc::DosClose(machine, to);
    if (result == pc::kDosOk) result = closed;
  }
  pc::DosClose(machine, from);
  return static_cast<int16_t>(result);
}

}  // namespace driver
