#pragma once
// The one upper-casing rule of the program, DOS's: only a to z have another case. Names,
// type letters, keys and cells all go through it.

#include <string_view>

namespace dos_codes {

constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Two names DOS takes for one.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return false;
  }
  return true;
}

}  // namespace dos_codes
