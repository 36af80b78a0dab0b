// fldcopy: restructures a dBase table into a new one.
#include "driver/program.h"
#include "term/terminal_session.h"

int main(int argc, char** argv) { return term::RunOnTerminal(argc, argv, driver::RunFldcopy); }
