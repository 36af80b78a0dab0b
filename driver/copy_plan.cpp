#include "driver/copy_plan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dbase/field_types.h"
#include "dbase/table_traits.h"
#include "dos_codes/dos_case.h"

namespace driver {
namespace {

// A field as the kit reports it, with its offset in the record: the fields lie one after
// the other from offset 1, right after the deletion flag.
struct FieldEntry {
  std::string name;  // as stored
  // Upper-cased, so that types can be compared directly; a blank when the kit reports none.
  char type = ' ';
  uint32_t width = 0;
  uint8_t places = 0;
  uint32_t offset = 0;
  dbase::FieldTraits traits;
};

using FieldList = std::vector<FieldEntry>;

// Returns the first status that is not 0, and the list may then be filled only in part. A table
// without fields gives an empty list and 0.
int16_t ListFields(dbase::TableKit& kit, int16_t handle, FieldList& list) {
  int16_t status = 0;
  const int16_t fieldCount = dbase::TableInfoOf(kit, handle, status).fieldCount;
  if (status != 0) return status;
  list.assign(fieldCount > 0 ? static_cast<size_t>(fieldCount) : 0, FieldEntry{});
  uint32_t offset = 1;
  for (size_t i = 0; i < list.size(); ++i) {
    FieldEntry& entry = list[i];
    const auto number = static_cast<int16_t>(i + 1);
    dbase::FieldInfo field = dbase::FieldInfoOf(kit, handle, status, number);
    if (status != 0) return status;
    dbase::GetFieldTraits(kit, handle, status, number, entry.traits);
    if (status != 0) return status;
    entry.name = std::move(field.name);
    entry.type = field.type.empty() ? ' ' : dos_codes::UpperCase(field.type[0]);
    // Goes through 16 unsigned bits before it is widened: a width that arrives as -25536 counts as
    // 40000, where a direct widening would spoil every offset after it.
    entry.width = static_cast<uint16_t>(field.width);
    entry.places = static_cast<uint8_t>(field.decimals);
    // Widths 10 and 5 give offsets 1 and 11, and the next field starts at 16.
    entry.offset = offset;
    offset += entry.width;
  }
  return 0;
}

// Joins a run to the last span when it follows on in both records, so that neighbouring fields
// copied as they are take one memcpy: 10 bytes from 1 to 1 and then 5 from 11 to 11 become 15 from
// 1 to 1. A gap or a changed order on either side starts a new span.
void AddSpan(CopyPlan& plan, uint32_t targetOffset, uint32_t sourceOffset, uint32_t width) {
  if (!plan.spans.empty()) {
    ByteSpan& last = plan.spans.back();
    if (last.targetOffset + last.width == targetOffset &&
        last.sourceOffset + last.width == sourceOffset) {
      last.width += width;
      return;
    }
  }
  plan.spans.push_back({targetOffset, sourceOffset, width});
}

// Where bit `bit` of the hidden _NullFlags field `flags` lies in a record: its byte, and
// its mask in that byte.
uint32_t FlagByte(const FieldEntry& flags, int16_t bit) {
  // Bit 10 of a flags field at offset 50 lies in byte 51 with mask 4, since 10 / 8 is 1 and 10 % 8
  // is 2.
  return flags.offset + static_cast<uint32_t>(bit) / 8;
}
// The bit must not be negative. A field without one has -1, which the callers rule out before they
// come here.
uint8_t FlagMask(int16_t bit) { return static_cast<uint8_t>(1u << (bit % 8)); }

// Visual FoxPro's _NullFlags, the one field the kit marks as the system's.
bool IsSystem(const FieldEntry& field) { return (field.traits.flags & dbase::kFieldSystem) != 0; }

const FieldEntry* SystemField(const FieldList& list) {
  for (const FieldEntry& entry : list) {
    if (IsSystem(entry)) return &entry;
  }
  return nullptr;
}

// The two tables' _NullFlags fields, where they have one.
struct NullFlagFields {
  const FieldEntry* source = nullptr;
  const FieldEntry* target = nullptr;

  // A bit of the source's flags and its bit in the target's.
  FlagBit Bit(int16_t sourceBit, int16_t targetBit) const {
    return {FlagByte(*source, sourceBit), FlagByte(*target, targetBit), FlagMask(sourceBit),
            FlagMask(targetBit)};
  }
};

FieldSide SideOf(const FieldEntry& field, const FieldEntry* flags) {
  return {field.type, field.width, field.places, flags != nullptr && field.traits.lengthBit >= 0};
}

// A value's null mark in the source, and whether the target may hold it.
NullMark NullOf(const FieldEntry& from, const FieldEntry& to, const NullFlagFields& flags) {
  NullMark null;
  if (flags.source == nullptr || from.traits.nullBit < 0) return null;
  null.sourceByte = FlagByte(*flags.source, from.traits.nullBit);
  null.sourceMask = FlagMask(from.traits.nullBit);
  null.targetNullable = flags.target != nullptr && to.traits.nullBit >= 0;
  return null;
}

// The length bits of a varchar laid anew: the source's, the target's, or none for C.
FlagBit LengthBitsOf(const FieldSide& fromSide, const FieldSide& toSide, const FieldEntry& from,
                     const FieldEntry& to, const NullFlagFields& flags) {
  FlagBit length;
  if (fromSide.lengthBit) {
    length.sourceByte = FlagByte(*flags.source, from.traits.lengthBit);
    length.sourceMask = FlagMask(from.traits.lengthBit);
  }
  if (toSide.lengthBit) {
    length.targetByte = FlagByte(*flags.target, to.traits.lengthBit);
    length.targetMask = FlagMask(to.traits.lengthBit);
  }
  return length;
}

// The plan's entry for one pair of fields, as its route says.
void AddEntry(CopyPlan& plan, const FieldRoute& route, const FieldPair& pair,
              const FlagBit& length) {
  switch (route.way) {
    case Way::Bytes:
      AddSpan(plan, pair.targetOffset, pair.sourceOffset,
              std::min(pair.sourceWidth, pair.targetWidth));
      break;
    case Way::Convert:
      if (NumberShift shift;
          route.movedAlong && OnlyAddsDigits(pair.sourceWidth, pair.sourcePlaces, pair.targetWidth,
                                             pair.places, shift)) {
        plan.shifted.push_back({pair, shift});
        break;
      }
      plan.conversions.push_back({pair, route.convert});
      break;
    case Way::NotConverted: plan.conversions.push_back({pair, route.convert}); break;
    case Way::MemoTextOut:
    case Way::MemoTextIn:
    case Way::MemoRecode:
    case Way::MemoNotConverted:
      plan.memoFields.push_back({pair, route.way, route.recode});
      plan.writesMemos =
          plan.writesMemos || route.way == Way::MemoTextIn || route.way == Way::MemoRecode;
      break;
    case Way::Varying: plan.varying.push_back({pair, length, route.recode}); break;
    case Way::Recode: plan.recoded.push_back(pair); break;
  }
}

// The flag bits that follow the value when both tables have _NullFlags: its null mark,
// and a varchar's length bit where the value keeps its bytes.
void AddFlagBits(CopyPlan& plan, Way way, const FieldEntry& from, const FieldEntry& to,
                 const NullFlagFields& flags) {
  if (flags.source == nullptr || flags.target == nullptr) return;
  if (from.traits.nullBit >= 0 && to.traits.nullBit >= 0) {
    plan.flagBits.push_back(flags.Bit(from.traits.nullBit, to.traits.nullBit));
  }
  if (way != Way::Varying && from.traits.lengthBit >= 0 && to.traits.lengthBit >= 0) {
    plan.flagBits.push_back(flags.Bit(from.traits.lengthBit, to.traits.lengthBit));
  }
}

// Numbers from numbers or text, whose changes the note has always counted by kind.
bool CountedAsNumber(const dbase::DialectRules& rules, char from, char to) {
  const dbase::TypeRule* fromRule = dbase::FindType(rules, from);
  return IsNumberType(rules, to) &&
         (IsNumberType(rules, from) ||
          (fromRule != nullptr && fromRule->storage == dbase::Storage::Text));
}

// The source field that sourceOfField gives target field n, or nullptr.
const FieldEntry* SourceOf(size_t n, std::span<const int16_t> sourceOfField,
                           const FieldList& sourceFields) {
  const int16_t number = n < sourceOfField.size() ? sourceOfField[n] : 0;
  if (number <= 0 || static_cast<size_t>(number) > sourceFields.size()) return nullptr;
  return &sourceFields[static_cast<size_t>(number) - 1];
}

// The target record's blank: zero bytes where a field's value is binary (a binary zero,
// not four blanks) or the flags of hidden fields.
void BlankField(const dbase::DialectRules& rules, const FieldEntry& field, std::string& blank) {
  const bool binary = IsSystem(field) || IsBinaryType(rules, field.type);
  if (binary && field.offset + field.width <= blank.size()) {
    std::memset(blank.data() + field.offset, 0, field.width);
  }
}

// The source's fields that no target field takes, each with a slot of its own after the
// target's.
void PlanLeftOut(const dbase::DialectRules& rules, const FieldList& sourceFields,
                 std::span<const int16_t> sourceOfField, size_t targetFields,
                 const NullFlagFields& flags, CopyPlan& plan) {
  std::vector<bool> taken(sourceFields.size() + 1, false);
  for (size_t n = 1; n <= targetFields && n < sourceOfField.size(); ++n) {
    const int16_t number = sourceOfField[n];
    if (number > 0 && static_cast<size_t>(number) <= sourceFields.size()) {
      taken[static_cast<size_t>(number)] = true;
    }
  }
  for (size_t i = 0; i < sourceFields.size(); ++i) {
    const FieldEntry& field = sourceFields[i];
    if (taken[i + 1] || IsSystem(field)) continue;
    const auto slot = static_cast<uint16_t>(plan.fields.size());
    plan.fields.push_back({.name = field.name, .leftOut = true});
    const dbase::TypeRule* rule = dbase::FindType(rules, field.type);
    const dbase::Storage storage = rule != nullptr ? rule->storage : dbase::Storage::Text;
    LeftOutField left;
    left.sourceOffset = field.offset;
    left.width = field.width;
    left.slot = slot;
    if (storage == dbase::Storage::Logical) left.holds = LeftOutField::Holds::Logical;
    if (rule != nullptr && dbase::IsMemo(*rule)) left.holds = LeftOutField::Holds::MemoBlock;
    if (flags.source != nullptr && field.traits.nullBit >= 0) {
      left.null.sourceByte = FlagByte(*flags.source, field.traits.nullBit);
      left.null.sourceMask = FlagMask(field.traits.nullBit);
    }
    plan.leftOut.push_back(left);
  }
}

// Whether the spans cover every byte of a record from 1 (after the deletion flag) to its end.
bool SpansFill(std::vector<ByteSpan> spans, uint32_t recordLength) {
  std::sort(spans.begin(), spans.end(),
            [](const ByteSpan& a, const ByteSpan& b) { return a.targetOffset < b.targetOffset; });
  uint32_t filled = 1;
  for (const ByteSpan& span : spans) {
    if (span.targetOffset > filled) return false;
    filled = std::max(filled, span.targetOffset + span.width);
  }
  return filled >= recordLength;
}

}  // namespace

int16_t PlanCopy(dbase::TableKit& kit, int16_t source, int16_t target,
                 std::span<const int16_t> sourceOfField, CopyPlan& plan,
                 const PlanOptions& options) {
  FieldList sourceFields, targetFields;
  if (const int16_t status = ListFields(kit, source, sourceFields)) return status;
  if (const int16_t status = ListFields(kit, target, targetFields)) return status;
  int16_t status = 0;
  dbase::TableTraits traits;
  dbase::GetTableTraits(kit, target, status, traits);
  if (status != 0) return status;
  const dbase::DialectRules& rules = dbase::RulesOf(traits.dialect);
  plan = CopyPlan{};
  plan.dialect = &rules;
  plan.blankRecord.assign(traits.recordLength, ' ');
  const NullFlagFields flags{SystemField(sourceFields), SystemField(targetFields)};
  for (size_t n = 1; n <= targetFields.size(); ++n) {
    const FieldEntry& field = targetFields[n - 1];
    BlankField(rules, field, plan.blankRecord);
    if (IsSystem(field)) continue;  // its bits follow the fields'
    const dbase::TypeRule* rule = dbase::FindType(rules, field.type);
    plan.memo = plan.memo || (rule != nullptr && dbase::IsMemo(*rule));
    const auto slot = static_cast<uint16_t>(plan.fields.size());
    plan.fields.push_back({.name = field.name, .binary = IsBinaryType(rules, field.type)});
    const FieldEntry* from = SourceOf(n, sourceOfField, sourceFields);
    if (from == nullptr || IsSystem(*from)) {  // left blank
      plan.fields.back().startsBlank = true;
      continue;
    }
    plan.fields.back().number = CountedAsNumber(rules, from->type, field.type);
    const FieldSide fromSide = SideOf(*from, flags.source);
    const FieldSide toSide = SideOf(field, flags.target);
    // A field marked binary (Visual FoxPro's NOCPTRANS) holds bytes, no text of a code
    // page: they go as they are.
    const bool text = options.recoding && (from->traits.flags & dbase::kFieldBinary) == 0;
    const FieldRoute route = RouteOf(rules, fromSide, toSide, text);
    const FieldPair pair{.targetOffset = field.offset,
                         .targetWidth = field.width,
                         .sourceOffset = from->offset,
                         .sourceWidth = from->width,
                         .places = field.places,
                         .sourcePlaces = from->places,
                         .slot = slot,
                         .null = NullOf(*from, field, flags)};
    AddEntry(plan, route, pair, LengthBitsOf(fromSide, toSide, *from, field, flags));
    AddFlagBits(plan, route.way, *from, field, flags);
  }
  if (options.countLeftOut)
    PlanLeftOut(rules, sourceFields, sourceOfField, targetFields.size(), flags, plan);
  // The padding at the end of each record, which the target keeps from the source.
  dbase::TableTraits sourceTraits;
  dbase::GetTableTraits(kit, source, status, sourceTraits);
  if (status != 0) return status;
  const uint32_t padding = std::min(sourceTraits.padding, traits.padding);
  if (padding > 0) {
    AddSpan(plan, traits.recordLength - traits.padding,
            sourceTraits.recordLength - sourceTraits.padding, padding);
  }
  plan.spansFillRecord = SpansFill(plan.spans, traits.recordLength);
  return 0;
}

// The result is indexed by row number, like rowSource. Rows 0 and 1, and rows without a valid
// source field, keep default traits, so a caller can read any row up to lastRow.
int16_t SourceFieldTraits(dbase::TableKit& kit, int16_t source, const FieldTableRows& rows,
                          std::span<const int16_t> rowSource, int16_t lastRow,
                          std::vector<dbase::FieldTraits>& byRow) {
  FieldList sourceFields;
  if (const int16_t status = ListFields(kit, source, sourceFields)) return status;
  byRow.assign(static_cast<size_t>(lastRow > 0 ? lastRow + 1 : 1), dbase::FieldTraits{});
  for (int16_t r = 2; r <= lastRow && static_cast<size_t>(r) < rowSource.size(); ++r) {
    const int16_t number = rowSource[static_cast<size_t>(r)];
    if (number <= 0 || static_cast<size_t>(number) > sourceFields.size()) continue;
    const FieldEntry& from = sourceFields[static_cast<size_t>(number) - 1];
    const FieldRow& row = rows[static_cast<size_t>(r)];
    // Only the type is compared: a new width or number of places keeps the flags and autoincrement
    // values.
    if (from.type == dos_codes::UpperCase(static_cast<char>(RowType(row)))) {
      byRow[static_cast<size_t>(r)] = from.traits;
    } else {
      // A field of another type keeps only its leave to hold nulls, so that its nulls stay.
      byRow[static_cast<size_t>(r)].flags = from.traits.flags & dbase::kFieldNullable;
    }
  }
  return 0;
}

// Sets everything back to zero, so counts do not run on from one copy to the next.
void CountChangesOf(const CopyPlan& plan, ChangedValues& changed) {
  changed.total = {};
  changed.byField.assign(plan.fields.size(), ChangeCounts{});
  changed.firstRecords.assign(plan.fields.size(), {});
}

namespace {

void CountChange(NumberCarry result, uint16_t slot, ChangedValues& changed) {
  switch (result) {
    case NumberCarry::Overflow: changed.Count(Change::TooWide, slot); break;
    case NumberCarry::RoundedToFit: changed.Count(Change::Rounded, slot); break;
    case NumberCarry::NotANumber: changed.Count(Change::NotNumber, slot); break;
    case NumberCarry::NotConverted: changed.Count(Change::NotConverted, slot); break;
    case NumberCarry::Cut: changed.Count(Change::Cut, slot); break;
    case NumberCarry::RoundedToPlaces: changed.Count(Change::FewerPlaces, slot); break;
    case NumberCarry::Kept:
    case NumberCarry::Blank: break;
  }
}

// Most values are kept, or blank: that costs a compare where they are carried.
[[gnu::always_inline]] inline void Count(NumberCarry result, uint16_t slot,
                                         ChangedValues& changed) {
  if (result != NumberCarry::Kept && result != NumberCarry::Blank)
    CountChange(result, slot, changed);
}

void Count(const Recoded& recoded, uint16_t slot, ChangedValues& changed) {
  if (recoded.noEquivalent) changed.Count(Change::NoEquivalent, slot);
  if (recoded.cut) changed.Count(Change::Cut, slot);
}

// True for a null that stays null or becomes a counted blank: either way the target keeps
// the blank the record began with.
bool NullTaken(const NullMark& null, const char* in, uint16_t slot, ChangedValues& changed) {
  // The mask is tested first, since without a null bit sourceByte names no flag byte.
  if (null.sourceMask == 0 || (static_cast<uint8_t>(in[null.sourceByte]) & null.sourceMask) == 0) {
    return false;
  }
  if (!null.targetNullable) changed.Count(Change::NullBlanked, slot);
  return true;
}

// Trailing blanks pad a character value; a memo holds the text without them.
std::string_view Unpadded(const char* value, size_t width) {
  while (width > 0 && (value[width - 1] == ' ' || value[width - 1] == '\0')) --width;
  // The result points into the caller's bytes and is valid only as long as they are. A value of
  // blanks and NULs alone gives an empty view.
  return {value, width};
}

// Whether a field left out held a value in this record.
bool HeldValue(const LeftOutField& field, const char* in) {
  if (field.null.sourceMask != 0 &&
      (static_cast<uint8_t>(in[field.null.sourceByte]) & field.null.sourceMask) != 0) {
    return false;
  }
  const char* value = in + field.sourceOffset;
  if (field.holds == LeftOutField::Holds::MemoBlock)
    return dbase::MemoBlock(value, field.width) != 0;
  for (size_t i = 0; i < field.width; ++i) {
    const char c = value[i];
    if (c == ' ' || c == '\0' || (c == '?' && field.holds == LeftOutField::Holds::Logical))
      continue;
    return true;
  }
  return false;
}

// A character value as a memo of its own, in the new code page where the save recodes.
NumberCarry MemoOfValue(const MemoField& field, const char* value, char* to, MemoTexts* memos,
                        TextRecoder* recoder, uint16_t slot, ChangedValues& changed) {
  std::string_view text = Unpadded(value, field.sourceWidth);
  if (text.empty()) return NumberCarry::Blank;
  if (memos == nullptr || !memos->target.open) return NumberCarry::NotConverted;
  if (field.recode && recoder != nullptr) {
    Count(recoder->Convert(text, SIZE_MAX, text), slot, changed);
  }
  uint32_t block = 0;
  if (const uint16_t error = dbase::AppendMemo(memos->target, text, block)) {
    if (memos->error == 0) memos->error = error;
    return NumberCarry::Blank;
  }
  dbase::PutMemoBlock(block, to, field.targetWidth);
  return NumberCarry::Kept;
}

NumberCarry CarryMemo(const MemoField& field, const char* in, char* out, MemoTexts* memos,
                      TextRecoder* recoder, ChangedValues& changed) {
  const char* value = in + field.sourceOffset;
  char* to = out + field.targetOffset;
  if (field.way == Way::MemoTextIn) {
    return MemoOfValue(field, value, to, memos, recoder, field.slot, changed);
  }
  const uint32_t block = dbase::MemoBlock(value, field.sourceWidth);
  if (block == 0) return NumberCarry::Blank;
  std::string_view text;
  if (memos == nullptr || !dbase::ReadMemo(memos->source, block, memos->spill, text)) {
    return NumberCarry::NotConverted;  // it points at no text
  }
  const bool recode = field.recode && recoder != nullptr;
  if (field.way == Way::MemoRecode) {
    // Its text in the new code page, as a memo of its own: the old block holds the old one.
    if (!recode || !memos->target.open) return NumberCarry::NotConverted;
    std::string_view recoded;
    Count(recoder->Convert(text, SIZE_MAX, recoded), field.slot, changed);
    uint32_t newBlock = 0;
    if (const uint16_t error = dbase::AppendMemo(memos->target, recoded, newBlock)) {
      if (memos->error == 0) memos->error = error;
      return NumberCarry::Blank;
    }
    dbase::PutMemoBlock(newBlock, to, field.targetWidth);
    return NumberCarry::Kept;
  }
  // A text of blanks alone holds no value, as a character field of blanks holds none.
  const std::string_view unpadded = Unpadded(text.data(), text.size());
  if (unpadded.empty()) return NumberCarry::Blank;
  if (field.way == Way::MemoNotConverted) return NumberCarry::NotConverted;
  if (recode) {
    Count(recoder->IntoField(text.data(), text.size(), to, field.targetWidth), field.slot, changed);
    return NumberCarry::Kept;
  }
  // Over the field's blanks, as CutText lays it: what goes is a loss when it is more than the
  // text's padding.
  std::memcpy(to, text.data(), std::min<size_t>(text.size(), field.targetWidth));
  return unpadded.size() > field.targetWidth ? NumberCarry::Cut : NumberCarry::Kept;
}

[[gnu::always_inline]] inline void Build(const CopyPlan& plan, std::string_view source,
                                         std::span<char> target, bool carryDeletedFlag,
                                         ChangedValues& changed, MemoTexts* memos,
                                         TextRecoder* recoder) {
  char* out = target.data();
  if (plan.spansFillRecord && !target.empty() && !plan.blankRecord.empty()) {
    out[0] = plan.blankRecord[0];
  } else {
    std::memcpy(out, plan.blankRecord.data(), std::min(target.size(), plan.blankRecord.size()));
  }
  if (carryDeletedFlag && !source.empty()) out[0] = source[0];
  const char* in = source.data();
  for (const ByteSpan& span : plan.spans) {
    std::memcpy(out + span.targetOffset, in + span.sourceOffset, span.width);
  }
  for (const FieldConversion& field : plan.conversions) {
    if (NullTaken(field.null, in, field.slot, changed)) continue;
    Count(field.convert(in + field.sourceOffset, field.sourceWidth, out + field.targetOffset,
                        field.targetWidth, field.places),
          field.slot, changed);
  }
  for (const ShiftedNumber& field : plan.shifted) {
    if (NullTaken(field.null, in, field.slot, changed)) continue;
    const NumberCarry result =
        ShiftNumber(field.shift, in + field.sourceOffset, out + field.targetOffset);
    Count(result, field.slot, changed);
  }
  for (const MemoField& field : plan.memoFields) {
    if (NullTaken(field.null, in, field.slot, changed)) continue;
    Count(CarryMemo(field, in, out, memos, recoder, changed), field.slot, changed);
  }
  for (const FieldPair& field : plan.recoded) {
    if (NullTaken(field.null, in, field.slot, changed)) continue;
    const char* value = in + field.sourceOffset;
    char* to = out + field.targetOffset;
    if (recoder == nullptr) {
      Count(CutText(value, field.sourceWidth, to, field.targetWidth, 0), field.slot, changed);
    } else {
      Count(recoder->IntoField(value, field.sourceWidth, to, field.targetWidth), field.slot,
            changed);
    }
  }
  for (const VaryingField& field : plan.varying) {
    if (NullTaken(field.null, in, field.slot, changed)) continue;
    const char* value = in + field.sourceOffset;
    size_t length = field.sourceWidth;
    if (field.length.sourceMask == 0) {
      length = Unpadded(value, length).size();  // a C value: its blanks at the end are padding
    } else if ((static_cast<uint8_t>(in[field.length.sourceByte]) & field.length.sourceMask) != 0) {
      length = std::min<size_t>(static_cast<uint8_t>(value[field.sourceWidth - 1]), length - 1);
    }
    char* to = out + field.targetOffset;
    if (field.recode && recoder != nullptr) {
      std::string_view text;
      Count(recoder->Convert({value, length}, field.targetWidth, text), field.slot, changed);
      value = text.data();
      length = text.size();
    }
    // Into C, or as long as the field: the characters alone, cut to fill it if need be.
    if (field.length.targetMask == 0 || length >= field.targetWidth) {
      Count(CutText(value, length, to, field.targetWidth, 0), field.slot, changed);
      continue;
    }
    std::memcpy(to, value, length);
    to[field.targetWidth - 1] = static_cast<char>(length);
    out[field.length.targetByte] = static_cast<char>(
        static_cast<uint8_t>(out[field.length.targetByte]) | field.length.targetMask);
  }
  for (const LeftOutField& field : plan.leftOut) {
    if (HeldValue(field, in)) changed.Count(Change::LeftOut, field.slot);
  }
  for (const FlagBit& bit : plan.flagBits) {
    if ((static_cast<uint8_t>(in[bit.sourceByte]) & bit.sourceMask) != 0) {
      out[bit.targetByte] =
          static_cast<char>(static_cast<uint8_t>(out[bit.targetByte]) | bit.targetMask);
    }
  }
}

}  // namespace

void BuildRecord(const CopyPlan& plan, std::string_view source, std::span<char> target,
                 bool carryDeletedFlag, ChangedValues& changed, MemoTexts* memos,
                 TextRecoder* recoder) {
  Build(plan, source, target, carryDeletedFlag, changed, memos, recoder);
}

int64_t BuildRecords(const CopyPlan& plan, const dbase::RecordRun& source, size_t sourceBytes,
                     const dbase::RecordRun& target, size_t targetBytes, int64_t count,
                     bool carryDeletedFlag, ChangedValues& changed, MemoTexts* memos,
                     TextRecoder* recoder) {
  const uint32_t first = changed.record;
  const char* in = source.record;
  char* out = target.record;
  for (int64_t built = 0; built < count; ++built) {
    changed.record = first + static_cast<uint32_t>(built);
    Build(plan, {in, sourceBytes}, {out, targetBytes}, carryDeletedFlag, changed, memos, recoder);
    if (memos != nullptr && memos->error != 0) return built;
    in += source.length;
    out += target.length;
  }
  return count;
}

}  // namespace driver
