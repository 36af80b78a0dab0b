#pragma once
// The Linux path of a target's table file.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace commit {

// The path a table file name of the program resolves to for creating it, as DOS resolves it
// (an existing file of another case is that file), spelled as typed on the command line
// where it is new: ".DBF" that the program added to a name typed without an extension comes
// in the case of that name (".dbf" after a name in small letters). Gives 3 when its
// directory does not exist.
uint16_t TargetPath(const pc::Machine& machine, const std::string& tableFile, std::string& path);

// A table saved in place keeps its old table and memo file beside it as NAME.BAK and
// NAME.TBK, dBase's and FoxPro's names for them, and its .CPG file as NAME.CBK, which no
// GIS tool reads as the table's: the table file's name with these, in the case of its own
// extension, as its memo file's is.
struct BackupNames {
  std::string table;
  std::string memo;
  std::string sidecar;
};
BackupNames BackupNamesOf(const std::string& tableFile);
// The backup's name of a .CPG file, as that file spells its name: "D.cbk" for "D.cpg".
std::string BackupSidecarOf(const std::string& sidecarFile);

}  // namespace commit
