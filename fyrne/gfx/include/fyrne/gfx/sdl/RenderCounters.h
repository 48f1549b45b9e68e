#pragma once

#include <cstdint>

namespace fyrne::gfx {

// What the last frame render sent to the GPU, for tests and benchmarks; keeping them changes
// nothing. The command buffers count the drawing one and one per uploaded mesh buffer.
struct RenderCounters {
  // The passes over the frame's operations (one per damage rectangle; one for a whole frame;
  // none for a frame that changed nothing), the target pixels they drew again and the draws
  // left out as lying outside their pass's damage.
  std::uint32_t passes = 0;
  unsigned long long drawnPixels = 0;
  std::uint32_t culledDraws = 0;
  std::uint32_t draws = 0;
  std::uint32_t pipelineBinds = 0;
  std::uint32_t uniformPushes = 0;
  unsigned long long uploadedBytes = 0;
  std::uint32_t uploads = 0;
  std::uint32_t commandBuffers = 0;
};

}  // namespace fyrne::gfx
