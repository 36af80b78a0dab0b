/*
 * Keeps table files in memory, as byte vectors found by name, behind the calls of a file layer. A
 * handle is a slot number plus one in a list of open names, and an empty name marks a free slot.
 * Reads and writes look the bytes up by name on each call, so handles open on the same name share
 * one content. Calls are counted, and a size limit plays the full disk.
 */
#include "dbase/memory_table_files.h"

#include <algorithm>
#include <cstring>

#include "dbase/table_status.h"

namespace dbase {

std::vector<uint8_t>* MemoryTableFiles::File(uint16_t handle) {
  if (handle < 1 || handle > handles_.size() || handles_[handle - 1].empty()) return nullptr;
  return &files[handles_[handle - 1]];
}

uint16_t MemoryTableFiles::Open(const std::string& name, uint16_t& handle) {
  // An empty name is refused because a slot holding one would count as free.
  if (name.empty() || files.find(name) == files.end()) return dos_codes::kFileNotFound;
  auto slot = std::find(handles_.begin(), handles_.end(), std::string());
  if (slot == handles_.end()) slot = handles_.insert(slot, std::string());
  *slot = name;
  handle = static_cast<uint16_t>(slot - handles_.begin() + 1);
  readOnly_.resize(handles_.size());
  // The slot may last have served OpenToRead, so its mark is cleared.
  readOnly_[handle - 1] = false;
  return 0;
}

uint16_t MemoryTableFiles::OpenToRead(const std::string& name, uint16_t& handle) {
  const uint16_t error = Open(name, handle);
  if (error == 0) readOnly_[handle - 1] = true;
  return error;
}

uint16_t MemoryTableFiles::Create(const std::string& name, CreateHow how, uint16_t& handle) {
  const bool exists = files.find(name) != files.end();
  if (exists && how == CreateHow::New) return dos_codes::kFileExists;
  // An existing file keeps its bytes unless it is to be replaced.
  if (!exists || how == CreateHow::Replace) files[name].clear();
  return Open(name, handle);
}

uint16_t MemoryTableFiles::Read(uint16_t handle, uint64_t offset, void* buffer, uint32_t count,
                                uint32_t& done) {
  ++readCalls;
  done = 0;
  const std::vector<uint8_t>* file = File(handle);
  if (file == nullptr) return dos_codes::kInvalidHandle;
  // Reading at or past the end succeeds with nothing moved; it also keeps the subtraction below
  // from wrapping.
  if (offset >= file->size()) return 0;
  done = static_cast<uint32_t>(std::min<uint64_t>(count, file->size() - offset));
  std::memcpy(buffer, file->data() + offset, done);
  return 0;
}

uint16_t MemoryTableFiles::Write(uint16_t handle, uint64_t offset, const void* buffer,
                                 uint32_t count, uint32_t& done) {
  ++writeCalls;
  done = 0;
  std::vector<uint8_t>* file = File(handle);
  if (file == nullptr) return dos_codes::kInvalidHandle;
  if (readOnly_[handle - 1]) return dos_codes::kAccessDenied;
  if (offset >= sizeLimit) return dos_codes::kDiskFull;
  // With a limit of 100, 4 bytes at offset 98 move only 2: status 0 and a short count.
  done = static_cast<uint32_t>(std::min<uint64_t>(count, sizeLimit - offset));
  // A write beyond the end fills the gap with zeros.
  if (offset + done > file->size()) file->resize(offset + done);
  std::memcpy(file->data() + offset, buffer, done);
  return 0;
}

uint16_t MemoryTableFiles::Size(uint16_t handle, uint64_t& size) {
  const std::vector<uint8_t>* file = File(handle);
  if (file == nullptr) return dos_codes::kInvalidHandle;
  size = file->size();
  return 0;
}

uint16_t MemoryTableFiles::Truncate(uint16_t handle, uint64_t size) {
  std::vector<uint8_t>* file = File(handle);
  if (file == nullptr) return dos_codes::kInvalidHandle;
  if (readOnly_[handle - 1]) return dos_codes::kAccessDenied;
  if (size > sizeLimit) return dos_codes::kDiskFull;
  file->resize(size);
  return 0;
}

uint16_t MemoryTableFiles::Close(uint16_t handle) {
  if (File(handle) == nullptr) return dos_codes::kInvalidHandle;
  // The slot stays in the list, so other handles keep their numbers; the file's bytes stay too.
  handles_[handle - 1].clear();
  return 0;
}

void MemoryTableFiles::Today(uint16_t& todayYear, uint8_t& todayMonth, uint8_t& todayDay) {
  todayYear = year;
  todayMonth = month;
  todayDay = day;
}

const char* MemoryTableFiles::Environment(const char* name) {
  const auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

}  // namespace dbase
