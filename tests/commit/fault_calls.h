#pragma once
// The commit's calls (commit/file_calls.h), counted, with something done at the Nth: it
// fails (with EIO, as a failing disk fails), every call from it on fails (the disk is
// gone), or a second process acts while the save waits before it (makes the New table's
// name, the memo file's, or replaces the Original). Installed in a child that saves; the
// child's counts come back to the test through a pipe.
#include <string>

namespace fault_testing {

enum class Act { Fail, FailFromThenOn, SecondProcess };

struct Plan {
  int at = 0;  // the call, counted from 1; 0: none
  Act act = Act::Fail;
  // With SecondProcess: the child says it waits on `toParent` and goes on once a byte comes
  // on `fromParent`.
  int toParent = -1;
  int fromParent = -1;
};

// Puts the counting calls in front of the commit's (once in a process: those in place go
// on below them).
void Install(const Plan& plan);
// The calls made since Install, and the name of the one acted at ("" before it came).
int CallsMade();
const char* ActedAt();

}  // namespace fault_testing
