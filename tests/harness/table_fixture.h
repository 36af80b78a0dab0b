#pragma once
// Tables for tests: field lists laid into FieldTable as the editor leaves them, records
// built from values, and what python3-dbfread (an independent reader) makes of a file.
#include <string>
#include <vector>

#include "driver/run_data.h"

namespace harness {

struct Field {
  std::string name;
  char type = 'C';
  int width = 1;
  int places = 0;
};

// One record: the flag, then each value cut or blank-padded to its field's width.
std::string Record(const std::vector<Field>& fields, const std::vector<std::string>& values,
                   char flag = ' ');

// Row 1 "Deleted Fl", then one row per field; FieldCount follows, spare rows are zero.
void SetRows(driver::RunData& run, const std::vector<Field>& fields);

// The source's fields as the load reads them, for a run whose rows a test laid itself
// (a source that cannot be read leaves none).
void LoadSourceFields(driver::RunData& run, const std::string& sourceName);
// A save of the rows as they stand, as F2 makes it: the source fields' list, each row's
// source field, then the copy.
void Save(driver::RunData& run, const std::string& sourceName, const std::string& targetName,
          int16_t includeDeletedFlag);

// What python3-dbfread makes of a table: "NAME:C:10:0 ..." on the first line, then every
// record that is not deleted with its raw values joined by "|"; then the deleted ones,
// either as a count ("deleted N") or a line each with "*" in front. With memoText, memo
// fields are read from the memo file instead of raw.
enum class DeletedShown { Count, Lines };
std::string DbfRead(const std::string& path, DeletedShown deleted, bool memoText = false);

// What GDAL makes of a table, read only: ogrinfo's output with `options` ("-al -q" the
// fields and records, "-al -so" the fields alone), its messages included.
std::string OgrInfo(const std::string& options, const std::string& path);

// The names in a directory, sorted: for checking that nothing else was left behind.
std::vector<std::string> DirectoryNames(const std::string& path);

}  // namespace harness
