#pragma once
// The file services the table kit works through. The program hands it the DOS layer's
// files; tests and the fuzzer can hand it bytes in memory, truncated or hostile.
// Every call gives a DOS error code, 0 on success.
#include <cstdint>
#include <string>

namespace dbase {

enum class CreateHow {
  New,      // fail with DOS error 80 (file exists) when the file is there
  Replace,  // create, or cut an existing file to nothing
  InPlace,  // create, or open an existing file without cutting it
};

class TableFiles {
 public:
  virtual ~TableFiles() = default;
  // An existing file, for reading and writing.
  virtual uint16_t Open(const std::string& name, uint16_t& handle) = 0;
  // An existing file, for reading alone: a write or a cut through the handle fails.
  virtual uint16_t OpenToRead(const std::string& name, uint16_t& handle) = 0;
  virtual uint16_t Create(const std::string& name, CreateHow how, uint16_t& handle) = 0;
  // Positioned transfers; `done` is what really moved (a short count is not an error here).
  virtual uint16_t Read(uint16_t handle, uint64_t offset, void* buffer, uint32_t count,
                        uint32_t& done) = 0;
  virtual uint16_t Write(uint16_t handle, uint64_t offset, const void* buffer, uint32_t count,
                         uint32_t& done) = 0;
  virtual uint16_t Size(uint16_t handle, uint64_t& size) = 0;
  virtual uint16_t Truncate(uint16_t handle, uint64_t size) = 0;
  virtual uint16_t Close(uint16_t handle) = 0;
  // Today's date as DOS gives it (function 2Ah).
  virtual void Today(uint16_t& year, uint8_t& month, uint8_t& day) = 0;
  // An environment variable, or nullptr when it is not set.
  virtual const char* Environment(const char* name) = 0;
};

}  // namespace dbase
