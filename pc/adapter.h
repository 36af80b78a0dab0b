#pragma once
// The display adapters a PC may have fitted, as the BIOS and the status ports show them.
#include <cstdint>

namespace pc {

enum class Adapter {
  Mda,                  // monochrome display adapter
  Hercules,             // Hercules graphics card: vertical retrace on 3BAh bit 7
  Cga,                  // colour graphics adapter
  EgaMono,              // EGA with monochrome display
  EgaColour,            // EGA with colour display
  VgaMono,              // VGA with monochrome display
  VgaColour,            // VGA with colour display
  McgaMono,             // MCGA with monochrome display
  McgaColour,           // MCGA with colour display
  EgaOddSwitch,         // EGA whose switch setting has bits 1 and 2 set, colour
  VgaMonoAtColourPort,  // VGA with monochrome display at the colour port
};

// What an adapter answers: the BIOS calls and the data area as it leaves them at boot.
struct AdapterProfile {
  Adapter adapter;
  uint16_t crtPort;            // 3B4h or 3D4h, kept at 0040h:0063h
  uint8_t videoMode;           // 7 for monochrome text, 3 for colour text
  bool hasDisplayCombination;  // int 10h function 1Ah (VGA, MCGA)
  uint8_t activeDisplayCode;   // BL of function 1Ah/00h
  bool hasEgaInformation;      // int 10h function 12h, BL=10h (EGA, VGA)
  uint8_t egaMonochrome;       // BH of function 12h/10h: 0 colour, 1 monochrome
  uint8_t egaSwitches;         // CL of function 12h/10h
  bool herculesRetrace;        // bit 7 of 3BAh changes with the vertical retrace
  int pages;                   // display pages of the text mode
};

const AdapterProfile& ProfileOf(Adapter adapter);

}  // namespace pc
