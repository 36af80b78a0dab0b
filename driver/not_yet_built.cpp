// Stand-ins for routines still being written, so that the program links meanwhile.
// Each is replaced by the real one as it lands; this file then goes.
#include <cstdio>

#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "editor/field_list_editor.h"
#include "term/terminal_session.h"

namespace driver {
__attribute__((weak)) void LoadFieldTable(RunData&, const std::string&, int16_t& loadStatus) {
  loadStatus = 0;
}
__attribute__((weak)) void CopyRecords(RunData&, const std::string&, const std::string&, int16_t) {}
}  // namespace driver

namespace editor {
__attribute__((weak)) void EditFieldList(driver::RunData&, int16_t&, int16_t&) {}
}  // namespace editor

namespace term {
__attribute__((weak)) int RunOnTerminal(int, char**, void (*)(pc::Machine&)) {
  std::fputs("fldcopy: the terminal front end is not built yet\n", stderr);
  return 1;
}
}  // namespace term
