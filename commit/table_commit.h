#pragma once
// The commit of a save: a table, and its memo file when one is carried, are written as
// temporary files beside the target and put in its place only once they are whole, so a
// failure or a signal leaves an existing target as it was. The editor's save and the
// scripted restructure both go through it.
//
//   commit::TableCommit commit(machine);
//   commit.Begin("NEW.DBF");               // the temporary table, by commit.TableName()
//   commit.AddMemo(".DBT", handle);        // if a memo file is carried: write it on handle
//   commit.Commit();                       // both in place together, or neither
//
// What is not committed is abandoned when the object goes.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace commit {

class TableCommit {
 public:
  // With namedTemporaries the temporary files get names in their directory even where the
  // file system could make them without (for tests of that way).
  explicit TableCommit(pc::Machine& machine, bool namedTemporaries = false);
  ~TableCommit();
  TableCommit(const TableCommit&) = delete;
  TableCommit& operator=(const TableCommit&) = delete;

  // Names the target's file (".DBF" added as the table kit adds it) and makes the temporary
  // table beside it. The status is a DOS error, or 102 when the name cannot be a table's.
  int16_t Begin(const std::string& targetName);
  // The file the target's name stands for.
  const std::string& TableFile() const { return tableFile_; }
  // The name the table kit opens the temporary table by, and the file it stands for: opening
  // that name must open the descriptor, never a name in the directory.
  const std::string& TableName() const { return tableName_; }
  int TableDescriptor() const;

  // A temporary memo file beside the target, open for writing on a DOS handle that the
  // caller closes; `extension` is the memo file's (".DBT", ".FPT").
  int16_t AddMemo(const std::string& extension, uint16_t& handle);

  // Commits the written files to the disk, then puts the memo file and the table in the
  // target's place, the old ones set aside meanwhile. On failure the old ones are back.
  int16_t Commit();
  // Deletes whatever temporary files are left.
  void Abandon();

 private:
  pc::Machine& machine_;
  bool namedTemporaries_;
  std::string tableFile_;
  std::string directory_;  // the target's directory as typed; "" is the current one
  std::string tableName_;
  std::string memoName_;
  std::string memoExtension_;
  int tableSlot_ = -1;
  int memoSlot_ = -1;
};

}  // namespace commit
