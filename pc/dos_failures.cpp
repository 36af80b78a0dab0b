#include "pc/dos_failures.h"

#include <cerrno>

#include "pc/dos_errors.h"

namespace pc {
namespace {

uint16_t RaiseCritical(Machine& machine, uint16_t error) {
  const InterruptVector& vector = machine.dos.criticalError;
  if (vector.handler != nullptr) vector.handler(vector.context, error);
  // Whatever the handler answers, the call itself did not do its work.
  return vector.handler != nullptr ? error : kDosFailOnCriticalError;
}

}  // namespace

uint16_t InjectedCriticalError(Machine& machine, bool writing) {
  if (!machine.dos.failNextWithCriticalError) return kDosOk;
  machine.dos.failNextWithCriticalError = false;
  (void)writing;
  return RaiseCritical(machine, kDosDriveNotReady);
}

uint16_t DosErrorFromErrno(Machine& machine, int error, bool writing) {
  switch (error) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return kDosAccessDenied;
    case EEXIST: return kDosFileExists;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosInsufficientMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskFull;
    case EROFS: return RaiseCritical(machine, kDosWriteProtected);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return RaiseCritical(machine, kDosDriveNotReady);
    case EIO: return RaiseCritical(machine, writing ? kDosWriteFault : kDosReadFault);
    default: return RaiseCritical(machine, kDosGeneralFailure);
  }
}

}  // namespace pc
