#pragma once
// DOS error codes (interrupt 21h, carry set, AX).
#include <cstdint>

namespace pc {

constexpr uint16_t kDosOk = 0;
constexpr uint16_t kDosInvalidFunction = 1;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosInsufficientMemory = 8;
constexpr uint16_t kDosInvalidDrive = 15;
constexpr uint16_t kDosNoMoreFiles = 18;
// 19 to 31 are the critical errors that interrupt 24h sees.
constexpr uint16_t kDosWriteProtected = 19;
constexpr uint16_t kDosDriveNotReady = 21;
constexpr uint16_t kDosWriteFault = 29;
constexpr uint16_t kDosReadFault = 30;
constexpr uint16_t kDosGeneralFailure = 31;
constexpr uint16_t kDosDiskFull = 39;          // extended error 27h, insufficient disk space
constexpr uint16_t kDosFileExists = 80;
constexpr uint16_t kDosFailOnCriticalError = 83;

}  // namespace pc
