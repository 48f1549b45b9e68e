#pragma once

#include <cstdint>

namespace fyrne::gfx {

// What the last frame render sent to the GPU, for tests and benchmarks; keeping them changes
// nothing. The command buffers count the drawing one and one per uploaded mesh buffer.
struct RenderCounters {
  std::uint32_t draws = 0;
  std::uint32_t pipelineBinds = 0;
  std::uint32_t uniformPushes = 0;
  unsigned long long uploadedBytes = 0;
  std::uint32_t uploads = 0;
  std::uint32_t commandBuffers = 0;
};

}  // namespace fyrne::gfx
