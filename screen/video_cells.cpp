#include "pc/ports.h"
#include "screen/video.h"

namespace screen {
namespace {

// Bit 0 of the status register is set while the beam is in a horizontal retrace.
constexpr uint8_t kHorizontalRetrace = 0x01;

// A CGA shows snow when the CPU reaches its memory while the beam draws, so each access
// waits for a retrace to begin and keeps interrupts off until it is done.
class RetraceWindow {
 public:
  explicit RetraceWindow(Video& video) : machine_(video.machine), port_(video.state.RetracePort) {
    if (port_ == 0) return;
    while ((pc::PortIn(machine_, port_) & kHorizontalRetrace) != 0) {
    }
    pc::DisableInterrupts(machine_);
    while ((pc::PortIn(machine_, port_) & kHorizontalRetrace) == 0) {
    }
  }
  ~RetraceWindow() {
    if (port_ != 0) pc::EnableInterrupts(machine_);
  }
  RetraceWindow(const RetraceWindow&) = delete;
  RetraceWindow& operator=(const RetraceWindow&) = delete;

 private:
  pc::Machine& machine_;
  uint16_t port_;
};

}  // namespace

void PutCell(Video& video, uint16_t offset, uint16_t cell) {
  RetraceWindow window(video);
  pc::VideoWriteWord(video.machine, video.state.VideoSegment, offset, cell);
}

void PutByte(Video& video, uint16_t offset, uint8_t value) {
  RetraceWindow window(video);
  pc::VideoWriteByte(video.machine, video.state.VideoSegment, offset, value);
}

uint16_t GetCell(Video& video, uint16_t offset) {
  RetraceWindow window(video);
  return pc::VideoReadWord(video.machine, video.state.VideoSegment, offset);
}

uint8_t GetByte(Video& video, uint16_t offset) {
  RetraceWindow window(video);
  return pc::VideoReadByte(video.machine, video.state.VideoSegment, offset);
}

void FillCells(Video& video, uint16_t offset, uint16_t cell, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) PutCell(video, static_cast<uint16_t>(offset + 2 * i), cell);
}

void CopyCells(Video& video, uint16_t from, uint16_t to, uint16_t count, bool descending) {
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t step = static_cast<uint16_t>(2 * (descending ? count - 1 - i : i));
    PutCell(video, static_cast<uint16_t>(to + step),
            GetCell(video, static_cast<uint16_t>(from + step)));
  }
}

}  // namespace screen
