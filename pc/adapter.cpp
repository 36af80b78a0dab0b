#include "pc/adapter.h"

#include "pc/bios_data.h"

namespace pc {
namespace {

// Display combination codes (int 10h function 1Ah): 07h VGA with analog monochrome,
// 08h VGA with analog colour, 0Bh MCGA with analog monochrome, 0Ch MCGA with analog colour.
// EGA switch settings: CL of function 12h; 09h is the usual enhanced colour display.
constexpr AdapterProfile kProfiles[] = {
    {Adapter::Mda, 0x3B4, kVideoModeMonoText, false, 0, false, 0, 0, false, 1},
    {Adapter::Hercules, 0x3B4, kVideoModeMonoText, false, 0, false, 0, 0, true, 1},
    {Adapter::Cga, 0x3D4, kVideoModeColourText, false, 0, false, 0, 0, false, 4},
    {Adapter::EgaMono, 0x3B4, kVideoModeMonoText, false, 0, true, 1, 0x0B, false, 1},
    {Adapter::EgaColour, 0x3D4, kVideoModeColourText, false, 0, true, 0, 0x09, false, 8},
    {Adapter::VgaMono, 0x3B4, kVideoModeMonoText, true, 0x07, true, 1, 0x09, false, 8},
    {Adapter::VgaColour, 0x3D4, kVideoModeColourText, true, 0x08, true, 0, 0x09, false, 8},
    {Adapter::McgaMono, 0x3D4, kVideoModeColourText, true, 0x0B, false, 0, 0, false, 8},
    {Adapter::McgaColour, 0x3D4, kVideoModeColourText, true, 0x0C, false, 0, 0, false, 8},
    {Adapter::EgaOddSwitch, 0x3D4, kVideoModeColourText, false, 0, true, 0, 0x06, false, 8},
    {Adapter::VgaMonoAtColourPort, 0x3D4, kVideoModeColourText, true, 0x07, true, 0, 0x09, false,
     8},
};

}  // namespace

const AdapterProfile& ProfileOf(Adapter adapter) {
  for (const auto& profile : kProfiles) {
    if (profile.adapter == adapter) return profile;
  }
  return kProfiles[static_cast<int>(Adapter::VgaColour)];
}

}  // namespace pc
