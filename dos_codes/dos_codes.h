#pragma once
// DOS error codes (interrupt 21h, AX on carry), and what a Linux failure is as one. The
// stand-in DOS gives them and the table kit passes them on as its status words, so both
// take them from here; this header needs nothing and sits below every layer.
#include <cerrno>
#include <cstdint>

namespace dos_codes {

inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInsufficientMemory = 8;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNoMoreFiles = 18;
// 19 to 31 are the critical errors that interrupt 24h sees.
inline constexpr uint16_t kFirstCritical = 19;
inline constexpr uint16_t kWriteProtected = 19;
inline constexpr uint16_t kDriveNotReady = 21;
inline constexpr uint16_t kWriteFault = 29;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kGeneralFailure = 31;
inline constexpr uint16_t kLastCritical = 31;
// Another process holds the file (DOS's SHARE); here another save of the same table.
inline constexpr uint16_t kSharingViolation = 32;
inline constexpr uint16_t kHandleEndOfFile = 38;
inline constexpr uint16_t kDiskFull = 39;  // extended error 27h, insufficient disk space
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kFailOnCriticalError = 83;

constexpr bool IsCritical(uint16_t code) { return code >= kFirstCritical && code <= kLastCritical; }

// The DOS error for errno: a name that is not there or may not be used gets the plain
// error DOS gives for it, a device that fails a critical one. A read-only file system
// refuses as a read-only file does, with access denied, so that a table on one still
// opens for reading.
constexpr uint16_t FromErrno(int error, bool writing) {
  switch (error) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EEXIST: return kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    case EIO: return writing ? kWriteFault : kReadFault;
    default: return kGeneralFailure;
  }
}

}  // namespace dos_codes
