#pragma once
// The one upper-casing rule of the program, DOS's: only a to z have another case. Names,
// type letters, keys and cells all go through it.

namespace dos_codes {

constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace dos_codes
