#pragma once
// The BIOS video service, interrupt 10h, for the text modes.
#include "pc/machine.h"
#include "pc/registers.h"

namespace pc {

// Functions: 01h cursor shape (CH start, CL end), 02h cursor position (BH page, DH row,
// DL column), 03h read cursor (BH page; gives DH, DL, CH, CL), 05h select page (AL),
// 06h scroll up (AL lines, 0 = clear; BH fill attribute; CH,CL to DH,DL), 08h read cell at
// the cursor (BH page; gives AL character, AH attribute), 0Eh teletype (AL character),
// 0Fh video mode (gives AL mode, AH columns, BH active page), 12h with BL=10h EGA
// information (gives BH colour/mono, BL memory, CH features, CL switches), 1Ah with
// AL=00h display combination (gives AL=1Ah, BL active, BH alternate).
// Registers of a function an adapter does not have come back unchanged.
void VideoInterrupt(Machine& machine, Regs& regs);

// The segment of the text buffer for the current video mode.
uint16_t TextSegment(const Machine& machine);
// Offset of a page's first cell in the text buffer.
uint16_t PageStart(const Machine& machine, int page);
int ActivePage(const Machine& machine);

}  // namespace pc
