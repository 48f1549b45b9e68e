#pragma once

// The recording render back end of the graphics tests with DejaVu Sans loaded (its path given
// at build time as FYRNE_TEST_FONT_DEJAVU_SANS), for the targets that lay text out.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "support/RecordingRenderBackend.h"

namespace fuzzing {

// The back end is made once and never destroyed. HarfBuzz frees the FreeType faces it opened for
// the fonts in an exit handler of its own, which runs before the destructors of the targets'
// globals; a back end destroyed after it would free those faces a second time.
inline std::shared_ptr<fyrne::gfx::testing::RecordingRenderBackend> dejaVuBackend() {
  static auto* const kept = [] {
    auto backend = std::make_shared<fyrne::gfx::testing::RecordingRenderBackend>();
    std::ifstream in(FYRNE_TEST_FONT_DEJAVU_SANS, std::ios::binary);
    const std::vector<std::uint8_t> font{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    (void)backend->loadFont(font);
    return new std::shared_ptr<fyrne::gfx::testing::RecordingRenderBackend>(std::move(backend));
  }();
  return *kept;
}

}  // namespace fuzzing
