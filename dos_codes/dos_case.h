#pragma once
// DOS compares names without regard to case; only a to z have another case.

namespace pc {

inline char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace pc
