#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/RecordingRenderBackend.h"

namespace fyrne::gfx::testing {

// The test fonts: DejaVu Sans and the Inter variable font from Debian's packages (found at
// configure time), and the OpenType-SVG font made from DejaVu Sans at build time.
inline const std::filesystem::path kDejaVuSansPath = FYRNE_TEST_FONT_DEJAVU_SANS;
inline const std::filesystem::path kInterPath = FYRNE_TEST_FONT_INTER;
inline const std::filesystem::path kSvgFontPath = FYRNE_TEST_FONT_SVG;

inline std::vector<std::uint8_t> readFontFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A variation key of a size, a content scale and optionally a named instance.
inline detail::FontVariationKey sizedKey(float size, float scale = 1.0F,
                                         std::optional<std::uint32_t> namedInstance = std::nullopt) {
  detail::FontVariationKey key;
  key.size = size;
  key.scale = scale;
  key.namedInstance = namedInstance;
  return key;
}

// A fresh recording back end and the bytes of the test fonts.
class FontTest : public ::testing::Test {
protected:
  void SetUp() override {
    dejaVuSans = readFontFile(kDejaVuSansPath);
    inter = readFontFile(kInterPath);
    ASSERT_FALSE(dejaVuSans.empty()) << kDejaVuSansPath;
    ASSERT_FALSE(inter.empty()) << kInterPath;
    backend = std::make_shared<RecordingRenderBackend>();
  }
  void TearDown() override {
    if (backend != nullptr) {
      backend->shutdown();
    }
  }

  // Loads a font that must load.
  FontRef load(std::span<const std::uint8_t> data) {
    auto font = backend->loadFont(data);
    EXPECT_TRUE(font) << font.error().message();
    return font ? *font : FontRef{};
  }
  detail::FontEntry& entry(FontRef font) {
    detail::FontEntry* found = backend->resolveFont(font);
    if (found == nullptr) {
      throw std::runtime_error("font does not resolve");
    }
    return *found;
  }
  // The variation of a loaded font for a key, which must be created.
  detail::FontVariation& variation(FontRef font, const detail::FontVariationKey& key) {
    auto found = entry(font).cache().variation(key);
    if (!found) {
      throw std::runtime_error(std::string(found.error().message()));
    }
    return **found;
  }

  std::vector<std::uint8_t> dejaVuSans;
  std::vector<std::uint8_t> inter;
  std::shared_ptr<RecordingRenderBackend> backend;
};

}  // namespace fyrne::gfx::testing
