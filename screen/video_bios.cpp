#include "screen/video_bios.h"

#include "pc/bios_data.h"
#include "pc/bios_video.h"

namespace screen {

PageLayout LayoutOfPage(Video& video, int page) {
  pc::Regs regs;
  regs.ax = 0x0F00;
  pc::VideoInterrupt(video.machine, regs);
  if (page < 0) page = regs.bh();
  const uint16_t pageSize = video.machine.PeekWord(pc::kBiosDataSegment, pc::kBdaPageSize);
  return {static_cast<uint8_t>(page), static_cast<uint16_t>(page * pageSize),
          static_cast<uint16_t>(2 * regs.ah())};
}

void WriteCharacter(Video& video, uint16_t offset, uint8_t character, uint8_t attribute) {
  if (attribute == kAttrKeepScreen) {
    PutByte(video, offset, character);
  } else {
    PutCell(video, offset, static_cast<uint16_t>(character | (attribute << 8)));
  }
}

}  // namespace screen
