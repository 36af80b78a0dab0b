#include "term/console_text.h"

#include "pc/dos.h"

namespace term {

void ConsoleText::Add(const char* bytes, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (pendingCr) {
      pendingCr = false;
      if (c != '\n') out.push_back('\r');
    }
    if (c == '\r') {
      pendingCr = true;
    } else {
      out.push_back(c == pc::kBlankInName ? ' ' : c);
    }
  }
}

void ConsoleText::Finish(std::string& out) {
  if (pendingCr) out.push_back('\r');
  pendingCr = false;
}

}  // namespace term
