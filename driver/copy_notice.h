#pragma once
// The note a save shows when it changed values: how many, what became of them, and in
// which fields.
#include <string>

#include "driver/copy_plan.h"

namespace driver {

// Empty when no value changed beyond what the target's places ask for. When only numbers
// changed, the note counts their kinds as it always has; otherwise it names each kind's
// fields, most affected first, as many as the message line holds.
std::string ChangedValuesNotice(const ChangedValues& changed, const CopyPlan& plan);

}  // namespace driver
