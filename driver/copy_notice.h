#pragma once
// The note a save shows when it changed values: how many, and what became of them.
#include <string>

#include "driver/copy_plan.h"

namespace driver {

// Empty when no value changed beyond what the target's places ask for.
std::string ChangedValuesNotice(const ChangedValues& changed);

}  // namespace driver
