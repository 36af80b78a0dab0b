// DBPOOL, DBHEAP and DBFILES: read once, at the kit's first operation.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "dbase/kit_state.h"

namespace dbase {
namespace {

// A decimal number with optional blanks around it and an optional "-"; anything else is
// not a number. Long runs of digits saturate, so that they land on the nearest bound.
std::optional<int64_t> ParseNumber(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return std::nullopt;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min<int64_t>(value * 10 + (*p - '0'), 1 << 30);
  while (*p == ' ') ++p;
  if (*p != '\0') return std::nullopt;
  return negative ? -value : value;
}

int64_t Setting(TableFiles& files, const char* name, int64_t fallback, int64_t low, int64_t high) {
  const std::optional<int64_t> value = ParseNumber(files.Environment(name));
  return value ? std::clamp(*value, low, high) : fallback;
}

}  // namespace

Settings ReadSettings(TableFiles& files) {
  Settings settings;
  settings.heapKb = static_cast<uint32_t>(
      Setting(files, "DBHEAP", kDefaultHeapKb, 0, kLargestFreeBlockKb - kMinPoolKb));
  const uint32_t poolLimit = kLargestFreeBlockKb - settings.heapKb;
  settings.poolKb = static_cast<uint32_t>(
      Setting(files, "DBPOOL", std::min(kDefaultPoolKb, poolLimit), kMinPoolKb, poolLimit));
  settings.handles =
      static_cast<int>(Setting(files, "DBFILES", kDefaultHandles, kMinHandles, kMaxHandles));
  return settings;
}

}  // namespace dbase
