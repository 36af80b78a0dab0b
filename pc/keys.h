#pragma once
// BIOS key words as int 16h gives them: scan code in the high byte, character code in
// the low byte; extended keys have character 0.
#include <cstdint>

namespace pc {

constexpr uint16_t kKeyEnter = 0x1C0D;
constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyTab = 0x0F09;
constexpr uint16_t kKeyBackspace = 0x0E08;
constexpr uint16_t kKeyCtrlA = 0x1E01;
constexpr uint16_t kKeyCtrlC = 0x2E03;
constexpr uint16_t kKeyCtrlD = 0x2004;
constexpr uint16_t kKeyShiftTab = 0x0F00;
constexpr uint16_t kKeyF1 = 0x3B00;
constexpr uint16_t kKeyF2 = 0x3C00;
constexpr uint16_t kKeyF3 = 0x3D00;
constexpr uint16_t kKeyF4 = 0x3E00;
constexpr uint16_t kKeyF5 = 0x3F00;
constexpr uint16_t kKeyF6 = 0x4000;
constexpr uint16_t kKeyF7 = 0x4100;
constexpr uint16_t kKeyF8 = 0x4200;
constexpr uint16_t kKeyF9 = 0x4300;
constexpr uint16_t kKeyF10 = 0x4400;
constexpr uint16_t kKeyHome = 0x4700;
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyPgUp = 0x4900;
constexpr uint16_t kKeyLeft = 0x4B00;
constexpr uint16_t kKeyRight = 0x4D00;
constexpr uint16_t kKeyEnd = 0x4F00;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyPgDn = 0x5100;
constexpr uint16_t kKeyIns = 0x5200;
constexpr uint16_t kKeyDel = 0x5300;
constexpr uint16_t kKeyCtrlEnd = 0x7500;
constexpr uint16_t kKeyCtrlPgDn = 0x7600;
constexpr uint16_t kKeyCtrlHome = 0x7700;
constexpr uint16_t kKeyCtrlPgUp = 0x8400;
constexpr uint16_t kKeyAltU = 0x1600;

constexpr uint8_t KeyChar(uint16_t key) { return static_cast<uint8_t>(key); }
constexpr uint8_t KeyScan(uint16_t key) { return static_cast<uint8_t>(key >> 8); }

// The key word of a typed character (code page 437), with the scan code of its key on a
// US keyboard where it has one.
uint16_t CharKey(uint8_t ch);

}  // namespace pc
