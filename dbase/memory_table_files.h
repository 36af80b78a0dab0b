#pragma once
// Table files held in memory, for the fuzzer and for tests that hand the kit truncated
// or hostile bytes or a disk that fills up.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dbase/table_files.h"

namespace dbase {

class MemoryTableFiles : public TableFiles {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  std::map<std::string, std::string> environment;
  // The disk: no file grows past this many bytes; a write beyond is cut short.
  uint64_t sizeLimit = uint64_t{1} << 30;
  uint16_t year = 2024;
  uint8_t month = 2;
  uint8_t day = 29;
  // What the kit asked of the file layer, to tell held-back writes from direct ones.
  int writeCalls = 0;
  int readCalls = 0;

  uint16_t Open(const std::string& name, uint16_t& handle) override;
  // A write or a cut through the handle fails with DOS error 5, as on a read-only handle.
  uint16_t OpenToRead(const std::string& name, uint16_t& handle) override;
  uint16_t Create(const std::string& name, CreateHow how, uint16_t& handle) override;
  uint16_t Read(uint16_t handle, uint64_t offset, void* buffer, uint32_t count,
                uint32_t& done) override;
  uint16_t Write(uint16_t handle, uint64_t offset, const void* buffer, uint32_t count,
                 uint32_t& done) override;
  uint16_t Size(uint16_t handle, uint64_t& size) override;
  uint16_t Truncate(uint16_t handle, uint64_t size) override;
  uint16_t Close(uint16_t handle) override;
  void Today(uint16_t& todayYear, uint8_t& todayMonth, uint8_t& todayDay) override;
  const char* Environment(const char* name) override;

 private:
  std::vector<uint8_t>* File(uint16_t handle);
  std::vector<std::string> handles_;  // handle h is handles_[h - 1]; empty when closed
  std::vector<bool> readOnly_;        // ... and whether it was opened to read alone
};

}  // namespace dbase
