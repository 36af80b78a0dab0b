/*
 * Feeds terminal input bytes to the key decoder and checks three things in what comes back: the
 * match state, the key word and how many bytes were used up. The byte count matters as much as the
 * key, because a reader advances by it and an error would shift the start of the next key.
 * Incomplete input is checked twice, as a wait for more bytes and as the decision once the wait is
 * over. Pasted text goes through a decoder of its own between a start and an end mark, and
 * modifiers that come separately from the bytes are merged in a last step.
 */
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/keys.h"

namespace term {
namespace {

// Makes raw bytes readable in failure messages: "\x1b[A" becomes "ESC [A" and byte C3h becomes
// "<C3>". The loop variable is unsigned because a signed char would turn C3h negative and print it
// sign-extended as FFFFFFC3.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "<%02X>", c);
      text += hex;
    } else {
      text.push_back(static_cast<char>(c));
    }
  }
  return text;
}

// Passes the length along with the pointer, so a NUL byte counts as input and an empty string
// arrives as zero bytes.
DecodedKey Decode(const std::string& bytes) {
  return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct KeyCase {
  std::string bytes;
  uint16_t key;
};

// Different terminals' sequences for one key must give the same word. A second number carries the
// modifier: in "\x1b[5;5~" the first 5 is PgUp and the second is Ctrl. Where Shift has no word of
// its own, as in "\x1b[1;2A", the plain key is expected.
TEST(KeyDecoder, CompleteSequencesGiveTheirBiosWords) {
  const KeyCase cases[] = {
      // xterm, VTE, tmux
      {"\x1b[A", pc::kKeyUp},
      {"\x1b[B", pc::kKeyDown},
      {"\x1b[C", pc::kKeyRight},
      {"\x1b[D", pc::kKeyLeft},
      {"\x1b[H", pc::kKeyHome},
      {"\x1b[F", pc::kKeyEnd},
      {"\x1b[1~", pc::kKeyHome},
      {"\x1b[4~", pc::kKeyEnd},
      {"\x1b[7~", pc::kKeyHome},
      {"\x1b[8~", pc::kKeyEnd},
      {"\x1b[2~", pc::kKeyIns},
      {"\x1b[3~", pc::kKeyDel},
      {"\x1b[5~", pc::kKeyPgUp},
      {"\x1b[6~", pc::kKeyPgDn},
      {"\x1b[5;5~", pc::kKeyCtrlPgUp},
      {"\x1b[6;5~", pc::kKeyCtrlPgDn},
      {"\x1b[1;5H", pc::kKeyCtrlHome},
      {"\x1b[1;5F", pc::kKeyCtrlEnd},
      {"\x1b[1;5C", 0x7400},
      {"\x1b[1;5D", 0x7300},
      {"\x1b[1;2A", pc::kKeyUp},
      {"\x1b[Z", pc::kKeyShiftTab},
      {"\x1bOP", pc::kKeyF1},
      {"\x1bOQ", pc::kKeyF2},
      {"\x1bOR", pc::kKeyF3},
      {"\x1bOS", pc::kKeyF4},
      {"\x1bOH", pc::kKeyHome},
      {"\x1bOF", pc::kKeyEnd},
      {"\x1bOA", pc::kKeyUp},
      {"\x1bOB", pc::kKeyDown},
      {"\x1bOC", pc::kKeyRight},
      {"\x1bOD", pc::kKeyLeft},
      {"\x1b[11~", pc::kKeyF1},
      {"\x1b[12~", pc::kKeyF2},
      {"\x1b[15~", pc::kKeyF5},
      {"\x1b[17~", pc::kKeyF6},
      {"\x1b[21~", pc::kKeyF10},
      {"\x1b[23~", 0x8500},
      {"\x1b[24~", 0x8600},
      {"\x1b[1;2Q", 0x5500},
      {"\x1b[15;5~", 0x6200},
      // rxvt
      {"\x1b[5^", pc::kKeyCtrlPgUp},
      {"\x1b[6^", pc::kKeyCtrlPgDn},
      {"\x1b[7^", pc::kKeyCtrlHome},
      {"\x1b[8^", pc::kKeyCtrlEnd},
      {"\x1b[3$", pc::kKeyDel},
      {"\x1b[12^", 0x5F00},
      // the Linux console
      {"\x1b[[A", pc::kKeyF1},
      {"\x1b[[B", pc::kKeyF2},
      {"\x1b[[E", pc::kKeyF5},
      // Meta as Esc before the letter
      {"\x1bu", pc::kKeyAltU},
      {"\x1bU", pc::kKeyAltU},
      {"\x1bx", 0x2D00},
      // single bytes
      {"\x7f", pc::kKeyBackspace},
      {"\x08", pc::kKeyBackspace},
      {"\t", pc::kKeyTab},
      {"\r", pc::kKeyEnter},
      {"\n", pc::kKeyEnter},
      {"\x01", pc::kKeyCtrlA},
      {"\x04", pc::kKeyCtrlD},
      {"a", pc::CharKey('a')},
      {"Q", pc::CharKey('Q')},
      {"~", pc::CharKey('~')},
      {" ", pc::CharKey(' ')},
      // UTF-8 of characters that code page 437 has
      {"\xc3\xa9", pc::CharKey(0x82)},      // é
      {"\xc3\x84", pc::CharKey(0x8E)},      // Ä
      {"\xe2\x94\x80", pc::CharKey(0xC4)},  // ─
      {"\xce\xb1", pc::CharKey(0xE0)},      // α
      {"\xc2\xa0", pc::CharKey(0xFF)},      // no-break space
  };
  for (const KeyCase& c : cases) {
    const DecodedKey got = Decode(c.bytes);
    EXPECT_EQ(got.match, KeyMatch::Complete) << Printable(c.bytes);
    // The whole sequence must be used up; a final byte left over would be read as the next key.
    EXPECT_EQ(got.length, c.bytes.size()) << Printable(c.bytes);
    EXPECT_EQ(got.key, c.key) << Printable(c.bytes) << " gave " << std::hex << got.key;
  }
}

// An empty input counts as a beginning too: it asks for more bytes and drops nothing.
TEST(KeyDecoder, BeginningsOfSequencesArePartial) {
  const std::string cases[] = {"\x1b",     "\x1b[",    "\x1bO",  "\x1b[1",  "\x1b[1;",
                               "\x1b[1;5", "\x1b[[",   "\x1b[5", "\x1b[15", "\xc3",
                               "\xe2\x94", "\xf0\x9f", ""};
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Decode(bytes).match, KeyMatch::Partial) << Printable(bytes);
  }
}

// The length stands apart from the bytes because input may follow the dropped part:
// "\x1b[1;5Xrest" loses 6 of its 10 bytes and "rest" stays to be decoded.
struct NoMatchCase {
  std::string bytes;
  size_t length;  // the bytes dropped
};

// An unknown sequence has to go in one piece, or its tail would be typed as text. A broken UTF-8
// character loses just its lead byte: in "\xc3(" the "(" is still a key of its own.
TEST(KeyDecoder, BytesThatAreNoKeyAreDroppedWhole) {
  const NoMatchCase cases[] = {
      {"\x1b[99~", 5},       // a number no key has
      {"\x1b[?1;2c", 7},     // a terminal's answer to a query
      {"\x1b[2;5H", 6},      // a cursor key with a row
      {"\x1b[1;5Xrest", 6},  // an unknown final byte
      {"\x1bOz", 3},         // SS3 of no key
      {"\x1b[[Z", 4},        // the Linux console knows F1 to F5 only
      {"\x80", 1},           // a continuation byte alone
      {"\xc3(", 1},          // a lead byte without its continuation
      {"\xe2\x98\x83", 3},   // a snowman: not in code page 437
      {std::string(1, '\0'), 1},
  };
  for (const NoMatchCase& c : cases) {
    const DecodedKey got = Decode(c.bytes);
    EXPECT_EQ(got.match, KeyMatch::NoMatch) << Printable(c.bytes);
    EXPECT_EQ(got.length, c.length) << Printable(c.bytes);
  }
}

TEST(KeyDecoder, EscBeforeAByteThatContinuesNothingIsEscAlone) {
  // The literal for Esc and "1" is split because a hex escape takes in all hex digits that follow,
  // so "\x1b1" would be read as one number too large for a char.
  for (const std::string bytes : {"\x1b\x1b", "\x1b\r",
                                  "\x1b"
                                  "1",
                                  "\x1b "}) {
    const DecodedKey got = Decode(bytes);
    EXPECT_EQ(got.match, KeyMatch::Complete) << Printable(bytes);
    EXPECT_EQ(got.key, pc::kKeyEsc) << Printable(bytes);
    // One byte is used, so the byte after Esc is decoded by the next call.
    EXPECT_EQ(got.length, 1u) << Printable(bytes);
  }
}

TEST(KeyDecoder, KeysFollowingOneAnotherAreTakenOneAtATime) {
  const std::string bytes = "\x1b[A\x1bOQx\x1b[6;5~";
  const uint16_t expected[] = {pc::kKeyUp, pc::kKeyF2, pc::CharKey('x'), pc::kKeyCtrlPgDn};
  // Offset of the next key; it goes 3, 6, 7 and 13, the last being the size of the input.
  size_t used = 0;
  for (uint16_t key : expected) {
    const DecodedKey got =
        DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()) + used, bytes.size() - used);
    // Stops the test here, since after a failed match the offset no longer marks the start of a
    // key.
    ASSERT_EQ(got.match, KeyMatch::Complete);
    EXPECT_EQ(got.key, key);
    used += got.length;
  }
  EXPECT_EQ(used, bytes.size());
}

// The same bytes are Partial for DecodeKey. Once no more are expected, "\x1b[" gives Esc with
// length 1, leaving "[" for the next call, while a cut UTF-8 character is dropped with both its
// bytes.
TEST(KeyDecoder, AfterTheWaitALeadingEscIsTheEscKey) {
  const std::string esc = "\x1b[";
  const DecodedKey got =
      DecodeKeyAfterWait(reinterpret_cast<const uint8_t*>(esc.data()), esc.size());
  EXPECT_EQ(got.match, KeyMatch::Complete);
  EXPECT_EQ(got.key, pc::kKeyEsc);
  EXPECT_EQ(got.length, 1u);
  const std::string cut = "\xe2\x94";
  const DecodedKey dropped =
      DecodeKeyAfterWait(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  EXPECT_EQ(dropped.match, KeyMatch::NoMatch);
  EXPECT_EQ(dropped.length, 2u);
}

TEST(KeyDecoder, APasteIsTypedAsCharactersWithoutItsControlsAndEscs) {
  const DecodedKey start = Decode("\x1b[200~ab");
  EXPECT_EQ(start.match, KeyMatch::PasteStart);
  // The length covers the start mark alone; "ab" is left for DecodePasted.
  EXPECT_EQ(start.length, 6u);
  // Inside: the characters, what is dropped (key 0), the end mark, what waits for more.
  const std::string bytes = "a\x1b\r\t\x7f\x1b[Ab\xc3\xa9\x1b[201~x";
  // Key 0 with Complete means the bytes are used up and nothing is typed. Enter, Tab and
  // Backspace, which are keys outside a paste, end this way here.
  const struct {
    KeyMatch match;
    uint16_t key;
  } expected[] = {
      {KeyMatch::Complete, pc::CharKey('a')},
      {KeyMatch::Complete, 0},  // Esc
      {KeyMatch::Complete, 0},
      {KeyMatch::Complete, 0},
      {KeyMatch::Complete, 0},
      {KeyMatch::Complete, 0},  // the Esc of an Up: its "[A" is text
      {KeyMatch::Complete, pc::CharKey('[')},
      {KeyMatch::Complete, pc::CharKey('A')},
      {KeyMatch::Complete, pc::CharKey('b')},
      {KeyMatch::Complete, pc::CharKey(0x82)},  // é
      {KeyMatch::PasteEnd, 0},
  };
  size_t used = 0;
  for (const auto& e : expected) {
    const DecodedKey got =
        DecodePasted(reinterpret_cast<const uint8_t*>(bytes.data()) + used, bytes.size() - used);
    ASSERT_EQ(got.match, e.match) << Printable(bytes.substr(used));
    EXPECT_EQ(got.key, e.key) << Printable(bytes.substr(used));
    used += got.length;
  }
  // The end mark uses 6 bytes and stops there, so the "x" after it can go back to the ordinary
  // decoder.
  EXPECT_EQ(bytes.substr(used), "x");
  // An Esc at the end of the input may begin the end mark, so it waits; the Esc before "\r" above
  // was dropped at once because the next byte ruled the mark out.
  for (const std::string part : {"\x1b", "\x1b[20", "\x1b[201"}) {
    EXPECT_EQ(DecodePasted(reinterpret_cast<const uint8_t*>(part.data()), part.size()).match,
              KeyMatch::Partial)
        << Printable(part);
  }
}

// The flag tells that the sequence named no modifier, so one held down may still have to be asked
// for. "\x1b[6;5~" already carries Ctrl and leaves it false.
TEST(KeyDecoder, OnlyUnmodifiedEditingKeysAskForTheConsoleModifiers) {
  EXPECT_TRUE(Decode("\x1b[1~").unmodified);
  EXPECT_TRUE(Decode("\x1b[6~").unmodified);
  EXPECT_TRUE(Decode("\x1b[A").unmodified);
  EXPECT_FALSE(Decode("\x1b[6;5~").unmodified);
  EXPECT_FALSE(Decode("\x1b[[B").unmodified);
  EXPECT_FALSE(Decode("a").unmodified);
}

// A pair without a word of its own comes back unchanged: Shift with Home stays Home, and Ctrl with
// 'a' stays the letter and does not become Ctrl-A. Shift with F2 gives 5500h, the same word that
// "\x1b[1;2Q" decodes to.
TEST(KeyDecoder, ConsoleModifiersMakeTheCtrlKeys) {
  const struct {
    uint16_t key;
    uint8_t modifiers;
    uint16_t expected;
  } cases[] = {
      {pc::kKeyHome, kModCtrl, pc::kKeyCtrlHome},
      {pc::kKeyEnd, kModCtrl, pc::kKeyCtrlEnd},
      {pc::kKeyPgUp, kModCtrl, pc::kKeyCtrlPgUp},
      {pc::kKeyPgDn, kModCtrl, pc::kKeyCtrlPgDn},
      {pc::kKeyPgDn, 0, pc::kKeyPgDn},
      {pc::kKeyHome, kModShift, pc::kKeyHome},
      {pc::kKeyF2, kModShift, 0x5500},
      {pc::CharKey('a'), kModCtrl, pc::CharKey('a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithModifiers(c.key, c.modifiers), c.expected) << std::hex << c.key;
  }
}

}  // namespace
}  // namespace term
