#pragma once
// Table files on the host's file system, for the tests and the benchmark: names are
// used as given, errno values become the DOS error codes of the same meaning.
#include "dbase/table_files.h"

namespace dbase {

class PosixTableFiles : public TableFiles {
 public:
  uint16_t Open(const std::string& name, uint16_t& handle) override;
  uint16_t OpenToRead(const std::string& name, uint16_t& handle) override;
  uint16_t Create(const std::string& name, CreateHow how, uint16_t& handle) override;
  uint16_t Read(uint16_t handle, uint64_t offset, void* buffer, uint32_t count,
                uint32_t& done) override;
  uint16_t Write(uint16_t handle, uint64_t offset, const void* buffer, uint32_t count,
                 uint32_t& done) override;
  uint16_t Size(uint16_t handle, uint64_t& size) override;
  uint16_t Truncate(uint16_t handle, uint64_t size) override;
  uint16_t Close(uint16_t handle) override;
  void Today(uint16_t& year, uint8_t& month, uint8_t& day) override;
  const char* Environment(const char* name) override;
};

}  // namespace dbase
