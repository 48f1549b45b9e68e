#pragma once

#include <cstdint>

namespace fyrne::gfx {

// Timings and sizes of a render context's last frames. Times are steady-clock nanoseconds,
// durations seconds. The mesh-buffer figures are in the order 2D, 3D, glyph.
struct FrameStats {
  long long frameBeginTime = 0;
  long long frameEndTime = 0;
  long long renderStartTime = 0;
  long long renderPrepareEndTime = 0;
  long long renderEndTime = 0;
  // Between the last two frame begins; 0 for the first frame.
  double frameTime = 0;
  double recordTime = 0;
  double renderPrepareTime = 0;
  double commandTime = 0;
  double renderTime = 0;
  // Draw operations of the last recorded frame, and frames begun so far.
  std::uint32_t drawOpCount = 0;
  std::uint32_t frameCounter = 0;
  // Vertex bytes written (the fixed prefix included), taken when the frame ended.
  unsigned long long vertexBytes2D = 0;
  unsigned long long vertexBytes3D = 0;
  unsigned long long vertexBytesGlyph = 0;
  // Byte sizes of the vertex arrays, taken when the frame ended.
  unsigned long long vertexCapacity2D = 0;
  unsigned long long vertexCapacity3D = 0;
  unsigned long long vertexCapacityGlyph = 0;
};

static_assert(sizeof(FrameStats) == 17 * 8);

}  // namespace fyrne::gfx
