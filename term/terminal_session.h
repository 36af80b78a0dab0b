#pragma once
#include "pc/machine.h"

namespace term {

// Runs the program on the user's terminal; gives the process exit status.
int RunOnTerminal(int argc, char** argv, void (*program)(pc::Machine& machine));

}  // namespace term
