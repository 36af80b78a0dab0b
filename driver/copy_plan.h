#pragma once
// Where each target field's value comes from, worked out once a save from the two tables'
// field lists, so that a record is built by offsets alone.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbase/memo_file.h"
#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "driver/field_table.h"
#include "driver/text_recoder.h"
#include "driver/value_conversions.h"

namespace driver {

// Bytes carried as they are: a field the edit left alone (same name in any case, type,
// width and places) or the characters of a field whose width changed. Neighbouring
// fields that lie side by side in both records are one span.
struct ByteSpan {
  uint32_t targetOffset = 0;
  uint32_t sourceOffset = 0;
  uint32_t width = 0;
};

// One bit of Visual FoxPro's hidden _NullFlags field: a value's null mark, or the mark of
// a varying field whose value is shorter than the field.
struct FlagBit {
  uint32_t sourceByte = 0;
  uint32_t targetByte = 0;
  uint8_t sourceMask = 0;
  uint8_t targetMask = 0;
};

// A value's null mark in the source (mask 0: the field has none), and whether the target
// field can hold a null: a null that goes through a conversion stays null there, or is
// blank and counted.
struct NullMark {
  uint32_t sourceByte = 0;
  uint8_t sourceMask = 0;
  bool targetNullable = false;
};

// A target field and the source field its values come from: where each lies in its
// record, the places of each, the target's slot for its counts, the source's null mark.
struct FieldPair {
  uint32_t targetOffset = 0;
  uint32_t targetWidth = 0;
  uint32_t sourceOffset = 0;
  uint32_t sourceWidth = 0;
  uint8_t places = 0;
  uint8_t sourcePlaces = 0;
  uint16_t slot = 0;
  NullMark null;
};

// A value through a routine.
struct FieldConversion : FieldPair {
  ConvertValue convert = nullptr;
};

// A number into a number field that only gains places or integer digits: its characters
// moved along, "." and zeros after, where the source lays it out as dBase does.
struct ShiftedNumber : FieldPair {
  NumberShift shift;
};

// A value into or out of a memo field, whose text is in a memo file.
struct MemoField : FieldPair {
  Way way = Way::MemoNotConverted;  // MemoTextOut, MemoTextIn, MemoRecode or MemoNotConverted
  bool recode = false;              // its text goes into another code page on the way
};

// A Visual FoxPro varchar (V, Q) whose width changed, a V into C or a C into V. A value
// shorter than its field holds its length in the field's last byte, which its length bit
// marks; so the value is laid anew: its length, not its bytes, says where it ends.
struct VaryingField : FieldPair {
  FlagBit length;       // the source's length bit and the target's; a mask of 0: C, none
  bool recode = false;  // its text goes into another code page on the way
};

// A target field as the note names it, or a field of the source that no target field
// takes, whose values are counted as left out.
struct PlannedField {
  std::string name;
  // A number (text or binary) from a number or a text: its changes are those the note
  // has always counted by kind alone.
  bool number = false;
  // Its values are binary (I, Y, B, O): a number too wide for it leaves the field's blank,
  // zero bytes, where a numeric field shows asterisks.
  bool binary = false;
  // No source field gives it values: it starts blank in every record.
  bool startsBlank = false;
  // A field of the source, not of the target.
  bool leftOut = false;
};

// A field of the source that no target field takes, when the plan counts the values that
// go with it: any value but its blank (blanks or zero bytes, a logical's "?", a memo
// block of 0, a null).
struct LeftOutField {
  enum class Holds : uint8_t { Bytes, Logical, MemoBlock };
  uint32_t sourceOffset = 0;
  uint32_t width = 0;
  Holds holds = Holds::Bytes;
  uint16_t slot = 0;
  NullMark null;
};

struct CopyPlan {
  // The target record before any value: blanks, and zero bytes where the field's value is
  // binary (a binary zero, not four blanks) or the flags of hidden fields.
  std::string blankRecord;
  std::vector<ByteSpan> spans;
  std::vector<FieldConversion> conversions;
  std::vector<ShiftedNumber> shifted;
  std::vector<MemoField> memoFields;
  std::vector<FlagBit> flagBits;
  std::vector<VaryingField> varying;
  std::vector<FieldPair> recoded;     // texts into another code page
  std::vector<LeftOutField> leftOut;  // when they are counted
  // The target's, by slot; then the source's fields left out, when they are counted.
  std::vector<PlannedField> fields;
  // The spans fill every byte of a record but the deletion flag: no blank goes first.
  bool spansFillRecord = false;
  bool memo = false;                             // the target has a memo field
  bool writesMemos = false;                      // a text goes into a memo of its own
  const dbase::DialectRules* dialect = nullptr;  // the target's: its memo kind and extension
};

// What became of a value that the save changed: beyond what the target's places ask for,
// as the editor's note counts them; then rounded to the target's fewer places, and left out
// with a field the target does not take (counted when the plan lists such fields), which
// a save from a structure file tells besides.
// NoEquivalent: a text carried into another code page that lacks one of its characters.
enum class Change : uint8_t {
  Cut,
  TooWide,
  Rounded,
  NotNumber,
  NotConverted,
  NullBlanked,
  NoEquivalent,
  FewerPlaces,
  LeftOut,
};
inline constexpr size_t kChangeKinds = 9;
// The kinds the editor's note tells.
inline constexpr bool InEditorsNote(size_t kind) {
  return kind < static_cast<size_t>(Change::FewerPlaces);
}
using ChangeCounts = std::array<uint32_t, kChangeKinds>;

// The changed values by kind, for the whole table and for each target field by its slot.
// The counts by field are laid out once a save (CountChangesOf), so a record only adds.
// The numbers of the first records whose value of a kind changed in a field (0: none),
// so that a check can name where to look.
inline constexpr size_t kFirstRecordsKept = 5;
using FirstRecords = std::array<uint32_t, kFirstRecordsKept>;

struct ChangedValues {
  ChangeCounts total{};
  std::vector<ChangeCounts> byField;
  std::vector<std::array<FirstRecords, kChangeKinds>> firstRecords;  // by slot, then kind
  uint32_t record = 0;  // the record being built, from 1: the copy sets it
  // The deleted records a pack left out, and the numbers of the first of them.
  uint32_t deletedLeftOut = 0;
  FirstRecords firstDeletedLeftOut{};

  void Count(Change change, uint16_t slot) {
    const auto kind = static_cast<size_t>(change);
    ++total[kind];
    if (slot >= byField.size()) return;
    const uint32_t count = ++byField[slot][kind];
    if (count <= kFirstRecordsKept) firstRecords[slot][kind][count - 1] = record;
  }
  uint32_t Of(Change change) const { return total[static_cast<size_t>(change)]; }
  void LeaveOutDeleted() {
    if (deletedLeftOut < kFirstRecordsKept) firstDeletedLeftOut[deletedLeftOut] = record;
    ++deletedLeftOut;
  }
  // Whether any value of the source was lost or changed, of any kind.
  bool Any() const {
    for (const uint32_t count : total) {
      if (count != 0) return true;
    }
    return false;
  }
};

// No change yet, a count for every field of the plan.
void CountChangesOf(const CopyPlan& plan, ChangedValues& changed);

// The memo files a copy reads texts from and writes texts to, and the buffer of a text
// that no one window holds, kept for the whole copy so that no record allocates once it
// has grown.
struct MemoTexts {
  dbase::MemoFile source;  // the Original's; not open when it has none
  dbase::MemoFile target;  // the new one, open when the plan writes memos
  std::string spill;
  uint16_t error = 0;  // the first write that failed: the save fails with it
};

// What a plan is for, beside its two tables.
struct PlanOptions {
  // Lists the source's fields that no target field takes too, so that a copy counts the
  // values left out with them.
  bool countLeftOut = false;
  // The save carries the text into another code page.
  bool recoding = false;
};

// Matches every target field with the source field sourceOfField gives by its number
// (0 or beyond the span: none, the field stays blank), as `options` ask. The status is that
// of the failing field operation.
int16_t PlanCopy(dbase::TableKit& kit, int16_t source, int16_t target,
                 std::span<const int16_t> sourceOfField, CopyPlan& plan,
                 const PlanOptions& options = {});

// For each row from 2 to lastRow, the traits of the source field rowSource gives it when
// that field has the row's type (Visual FoxPro's field flags, autoincrement next value and
// step), so that the target's fields keep them; any other row gets none. Index: the row.
int16_t SourceFieldTraits(dbase::TableKit& kit, int16_t source, const FieldTableRows& rows,
                          std::span<const int16_t> rowSource, int16_t lastRow,
                          std::vector<dbase::FieldTraits>& byRow);

// One target record from one source record, each the bytes of a whole record. A target
// field the source has no field for is blank. Memo texts go through `memos`; without it a
// memo text that a field would take is not converted. Texts into another code page go
// through `recoder` (a plan made with PlanOptions::recoding needs it).
void BuildRecord(const CopyPlan& plan, std::string_view source, std::span<char> target,
                 bool carryDeletedFlag, ChangedValues& changed, MemoTexts* memos = nullptr,
                 TextRecoder* recoder = nullptr);
// BuildRecord for `count` records that follow one another in the runs (each at most as
// many as it has left), numbered from `changed.record` on. It stops at a record whose new
// memo could not be written (memos->error), `changed.record` that record's number. Gives the
// records built before it: `count` when none failed.
int64_t BuildRecords(const CopyPlan& plan, const dbase::RecordRun& source, size_t sourceBytes,
                     const dbase::RecordRun& target, size_t targetBytes, int64_t count,
                     bool carryDeletedFlag, ChangedValues& changed, MemoTexts* memos,
                     TextRecoder* recoder);

}  // namespace driver
