#pragma once

// The recording render back end of the graphics tests with DejaVu Sans loaded (its path given
// at build time as FYRNE_TEST_FONT_DEJAVU_SANS), for the targets that lay text out.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "support/RecordingRenderBackend.h"

namespace fuzzing {

inline std::shared_ptr<fyrne::gfx::testing::RecordingRenderBackend> dejaVuBackend() {
  auto backend = std::make_shared<fyrne::gfx::testing::RecordingRenderBackend>();
  std::ifstream in(FYRNE_TEST_FONT_DEJAVU_SANS, std::ios::binary);
  const std::vector<std::uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  (void)backend->loadFont(font);
  return backend;
}

}  // namespace fuzzing
