#pragma once
// How the DOS calls turn a Linux failure into a DOS error, through interrupt 24h when it is
// a critical one (a device that fails, rather than a name that does not exist).
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// The DOS error for errno. For a critical error the installed interrupt 24h handler is
// asked first; with none installed the call fails, as if the user had answered Fail.
uint16_t DosErrorFromErrno(Machine& machine, int error, bool writing);
// For tests: a disk access that meets the injected critical error. Gives its DOS error,
// or 0 when there is none to meet.
uint16_t InjectedCriticalError(Machine& machine, bool writing);

}  // namespace pc
