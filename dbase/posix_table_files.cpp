/*
 * Serves table file calls straight from POSIX descriptors. A handle is the descriptor number
 * itself, so the object keeps no table of open files and a handle is good only until Close, after
 * which the system may give the number to another file. Reads and writes carry their own offset,
 * so no shared file position links one call to the next.
 */
#include "dbase/posix_table_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "dbase/table_status.h"
#include "dos_codes/dos_codes.h"

namespace dbase {
namespace {

uint16_t Status(int16_t status) { return static_cast<uint16_t>(status); }

uint16_t OpenWith(const std::string& name, int flags, uint16_t& handle) {
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return dos_codes::FromErrno(errno, true);
  // A handle has 16 bits: descriptor 65536 would narrow to 0 and name another file, so it is
  // closed here and refused.
  if (fd > UINT16_MAX) {
    ::close(fd);
    return Status(dos_codes::kTooManyOpenFiles);
  }
  handle = static_cast<uint16_t>(fd);
  return 0;
}

}  // namespace

uint16_t PosixTableFiles::Open(const std::string& name, uint16_t& handle) {
  return OpenWith(name, O_RDWR, handle);
}

uint16_t PosixTableFiles::OpenToRead(const std::string& name, uint16_t& handle) {
  return OpenWith(name, O_RDONLY, handle);
}

uint16_t PosixTableFiles::Create(const std::string& name, CreateHow how, uint16_t& handle) {
  // New fails when the name exists, Replace empties an existing file, and the remaining case opens
  // it with its bytes kept.
  const int flags = how == CreateHow::New       ? O_RDWR | O_CREAT | O_EXCL
                    : how == CreateHow::Replace ? O_RDWR | O_CREAT | O_TRUNC
                                                : O_RDWR | O_CREAT;
  return OpenWith(name, flags, handle);
}

uint16_t PosixTableFiles::Read(uint16_t handle, uint64_t offset, void* buffer, uint32_t count,
                               uint32_t& done) {
  // The end of the file is no error: 100 bytes asked at offset 80 of a 120-byte file give done =
  // 40 and status 0, so callers must check done.
  done = 0;
  while (done < count) {
    const ssize_t moved = ::pread(handle, static_cast<char*>(buffer) + done, count - done,
                                  static_cast<off_t>(offset + done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return dos_codes::FromErrno(errno, false);
    if (moved == 0) break;
    done += static_cast<uint32_t>(moved);
  }
  return 0;
}

// A write the file system takes short (a file size limit, a full disk) reports what did
// go out; the error of the next attempt is the status.
uint16_t PosixTableFiles::Write(uint16_t handle, uint64_t offset, const void* buffer,
                                uint32_t count, uint32_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t moved = ::pwrite(handle, static_cast<const char*>(buffer) + done, count - done,
                                   static_cast<off_t>(offset + done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return dos_codes::FromErrno(errno, true);
    // No errno comes with a zero-byte write, and trying again could loop forever.
    if (moved == 0) return Status(dos_codes::kDiskFull);
    done += static_cast<uint32_t>(moved);
  }
  return 0;
}

uint16_t PosixTableFiles::Size(uint16_t handle, uint64_t& size) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return dos_codes::FromErrno(errno, false);
  size = static_cast<uint64_t>(info.st_size);
  return 0;
}

uint16_t PosixTableFiles::Truncate(uint16_t handle, uint64_t size) {
  // A size past the end lengthens the file with zero bytes.
  return ::ftruncate(handle, static_cast<off_t>(size)) == 0 ? 0 : dos_codes::FromErrno(errno, true);
}

uint16_t PosixTableFiles::Close(uint16_t handle) {
  return ::close(handle) == 0 ? 0 : dos_codes::FromErrno(errno, true);
}

void PosixTableFiles::Today(uint16_t& year, uint8_t& month, uint8_t& day) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0: February 2024 arrives as 124 and 1.
  year = static_cast<uint16_t>(local.tm_year + 1900);
  month = static_cast<uint8_t>(local.tm_mon + 1);
  day = static_cast<uint8_t>(local.tm_mday);
}

// Null when the variable is not set; the string belongs to the process environment and must not be
// freed.
const char* PosixTableFiles::Environment(const char* name) { return std::getenv(name); }

}  // namespace dbase
