// fldcopy: restructures a dBase table into a new one. The terminal hosts the run; the
// driver hands the source's fields to the editor.
#include "driver/program.h"
#include "editor/field_list_editor.h"
#include "term/terminal_session.h"

namespace {

void RunWithEditor(pc::Machine& machine) { driver::RunFldcopy(machine, editor::EditFieldList); }

}  // namespace

int main(int argc, char** argv) { return term::RunOnTerminal(argc, argv, RunWithEditor); }
