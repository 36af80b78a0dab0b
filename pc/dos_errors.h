/*
 * Binds names in pc to the error constants of dos_codes at compile time, so the numbers are kept
 * in one place; the type is the one in which the DOS calls return their result.
 */
#pragma once
// DOS error codes (interrupt 21h, carry set, AX) by the stand-in DOS's names.
#include <cstdint>

#include "dos_codes/dos_codes.h"

namespace pc {

// Callers test a result as a condition, as in if (error), so success has to stay 0.
constexpr uint16_t kDosOk = dos_codes::kOk;
constexpr uint16_t kDosInvalidFunction = dos_codes::kInvalidFunction;
constexpr uint16_t kDosFileNotFound = dos_codes::kFileNotFound;
constexpr uint16_t kDosPathNotFound = dos_codes::kPathNotFound;
constexpr uint16_t kDosTooManyOpenFiles = dos_codes::kTooManyOpenFiles;
constexpr uint16_t kDosAccessDenied = dos_codes::kAccessDenied;
constexpr uint16_t kDosInvalidHandle = dos_codes::kInvalidHandle;
constexpr uint16_t kDosInsufficientMemory = dos_codes::kInsufficientMemory;
constexpr uint16_t kDosInvalidDrive = dos_codes::kInvalidDrive;
constexpr uint16_t kDosNoMoreFiles = dos_codes::kNoMoreFiles;
constexpr uint16_t kDosWriteProtected = dos_codes::kWriteProtected;
constexpr uint16_t kDosDriveNotReady = dos_codes::kDriveNotReady;
constexpr uint16_t kDosWriteFault = dos_codes::kWriteFault;
constexpr uint16_t kDosReadFault = dos_codes::kReadFault;
constexpr uint16_t kDosGeneralFailure = dos_codes::kGeneralFailure;
constexpr uint16_t kDosDiskFull = dos_codes::kDiskFull;
constexpr uint16_t kDosFileExists = dos_codes::kFileExists;
// The answer to a critical error when no interrupt 24h handler is installed.
constexpr uint16_t kDosFailOnCriticalError = dos_codes::kFailOnCriticalError;

}  // namespace pc
