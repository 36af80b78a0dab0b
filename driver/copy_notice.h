#pragma once
// The note a save shows when it changed values: how many, what became of them, and in
// which fields.
#include <string>

#include "driver/copy_plan.h"

namespace driver {

// What became of the values of a kind, as the note says it: "rounded to fit".
const char* ChangeName(size_t kind);

// Empty when no value changed beyond what the target's places ask for. When only numbers
// changed, the note counts their kinds as it always has; otherwise it names each kind's
// fields, most affected first, as many as the message line holds.
std::string ChangedValuesNotice(const ChangedValues& changed, const CopyPlan& plan);

}  // namespace driver
