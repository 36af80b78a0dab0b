#pragma once
// Status words of the table operations. 0 is success; below 100 a DOS error code; from
// 100 the kit's own numbers.
#include <cstdint>

#include "dos_codes/dos_codes.h"

namespace dbase {

inline constexpr int16_t kStatusOk = 0;

// Below 100 the status is a DOS error code, by its name in dos_codes/dos_codes.h: the file
// layer's (file not found, path not found, access denied, invalid handle, file exists
// from create new over an existing file, the critical errors 19-31 given unprompted, with
// no Abort/Retry/Ignore), passed on as it came, or one of these the kit gives itself:
// 4 "too many open files": OpenTable at the open-table limit too.
// 38 "handle EOF": ReadRecord of a record that the header counts but the file does not
//    hold whole (the file is cut short). The record string comes back empty.
// 39 "insufficient disk space": a write that the file took short (disk full, file size
//    limit). An append that gets it leaves the record count as it was; an append held in
//    the page cache that later fails to reach the disk takes the count back to the
//    records that are really in the file (see WriteRecord).

// The kit's numbers.
inline constexpr int16_t kPoolFull = 100;  // no room in the pool for a table's pages
// 101, 118 and 127 (pool damaged or missing) belong to a pool in DOS memory that other
// code can overwrite; the kit's pool is its own memory, so they are never given.
inline constexpr int16_t kPoolDamaged = 101;
inline constexpr int16_t kPoolMissing = 118;
inline constexpr int16_t kPoolLost = 127;
// Empty once blanks are dropped, no name after the last "\", "/" or ":", or a zero byte.
inline constexpr int16_t kBadFileName = 102;
inline constexpr int16_t kBadVersionOrType =
    103;  // create with a version not 2 or 3 (SetTableTraits: a version byte the kit does not
          // write); a type letter
inline constexpr int16_t kHandleNotOpen = 104;
// AddField or FinishCreate on a table that is not being created; a record or field
// operation on one that is. CloseTable of an unfinished creation closes it, leaves the
// file as created (empty) and gives 105 with close modes 0 and 1, 0 with mode 2.
inline constexpr int16_t kWrongPhase = 105;
// A field name not 1-10 characters, or (AddField) not letters, digits and "_" (dBase II:
// ":") or beginning with a digit. A name of only blanks gives 106 on lookup too.
inline constexpr int16_t kBadName = 106;
inline constexpr int16_t kNoFields = 107;
inline constexpr int16_t kDuplicateName = 109;
// AddField width; PutField value not the field's width; FinishCreate of a Visual FoxPro
// table whose null and length bits need a _NullFlags field over 255 bytes.
inline constexpr int16_t kBadWidth = 110;
inline constexpr int16_t kBadDecimals = 111;
inline constexpr int16_t kRecordTooLong = 112;  // FinishCreate: R over 65535 (dBase II: 1024)
// ReadRecord outside 1..count; WriteRecord outside 0..count+1; an append past 65535
// records (dBase II) or past 2147483647 (the largest count the operations can pass).
inline constexpr int16_t kBadRecordNumber = 113;
inline constexpr int16_t kRecordLengthMismatch = 114;  // a record string not R bytes long
inline constexpr int16_t kNotATable = 115;
// AddField position not 0..count+1 (positions 1..count insert before that field), or a
// field past what the two-byte header length holds (dBase III: the 2047th; dBase II: the 33rd);
// FinishCreate when Visual FoxPro's _NullFlags would be such a field.
inline constexpr int16_t kBadPosition = 116;
inline constexpr int16_t kBadMode = 117;  // open mode not 0-7, close mode not 0-2
// A field number outside 0..field count (GetFieldInfo: 1..field count), or no stored
// name matches.
inline constexpr int16_t kNoSuchField = 119;

// Other choices of the kit, beside the codes above:
// - The descriptors end at a 0x0D or where the header length ends, whichever comes
//   first; H is any length the file holds, R up to 65535.
// - A table with no fields (0x0D right after the header's first 32 bytes, or at offset 8
//   in dBase II) is not a table: 115.
// - A dBase III count over 2147483647 is reported as that; such a table takes no appends.
// - GetTableInfo's date is two digits of each byte: a year byte of 100 or more (from
//   2000) shows its last two digits, 125 as "25".
// - GetField and PutField by number hand back the stored name too.
// - The pool: DBPOOL KB (default 64, at least 8, at most 560 less DBHEAP), where 560 KB
//   stands for the largest free DOS block (640 KB less DOS and the program); DBHEAP is
//   held to 0-552. DBFILES 7-255 (two tables at least: a save holds two open),
//   default 20 (the DOS handle table), so 15 tables. A
//   value that is not a number (optional blanks, optional "-", digits) is the default.
// - Every open table reads ahead through a window of whole 512-byte pages from the pool,
//   whatever its mode; with open mode bit 2 the window also holds appends and rewrites
//   back until it is full, the table moves elsewhere, or CloseTable. The first failure
//   to write them comes back from the WriteRecord, ReadRecord or CloseTable that pushed
//   them out; records that did not reach the file whole are then no longer counted.
// - CloseTable writes the held-back records, the header, the 0x1A, and cuts the file,
//   stopping at the first failure so that records are never cut away behind a header
//   that could not be written. Mode 0 keeps the table open after any such failure; mode
//   1 still writes the header for the records that are in the file. Mode 2 drops
//   held-back records unwritten.
// - A TableKit destroyed with tables open closes each as CloseTable with mode 1 would.

}  // namespace dbase
