/*
 * Translates errno values into DOS codes and takes the critical ones, real or injected, through
 * the interrupt 24h handler before the call returns.
 */
#include "pc/dos_failures.h"

#include "dos_codes/dos_codes.h"

namespace pc {
namespace {

uint16_t RaiseCritical(Machine& machine, uint16_t error) {
  const InterruptVector& vector = machine.dos.criticalError;
  if (vector.handler != nullptr) vector.handler(vector.context, error);
  // Whatever the handler answers, the call itself did not do its work.
  return vector.handler != nullptr ? error : dos_codes::kFailOnCriticalError;
}

}  // namespace

uint16_t InjectedCriticalError(Machine& machine, bool writing) {
  if (!machine.dos.failNextWithCriticalError) return dos_codes::kOk;
  // Cleared before the handler runs, so one injected error fails one call and DOS calls made by
  // the handler do not meet it again.
  machine.dos.failNextWithCriticalError = false;
  (void)writing;
  return RaiseCritical(machine, dos_codes::kDriveNotReady);
}

uint16_t DosErrorFromErrno(Machine& machine, int error, bool writing) {
  const uint16_t code = dos_codes::FromErrno(error, writing);
  return dos_codes::IsCritical(code) ? RaiseCritical(machine, code) : code;
}

}  // namespace pc
