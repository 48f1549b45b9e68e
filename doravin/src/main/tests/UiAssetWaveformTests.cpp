// The waveforms of the asset table, read back from the screen: a row's Preview cell draws its
// asset's peak record across the cell's height in the colour of its style, and silence as a thin
// line at the centre.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::detail::kProp;

class UiAssetWaveformTest : public AssetEndToEndTest {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  }

  // The waveform of the asset's row, with its style and its drawing in place.
  Element waveform(long long assetId) {
    const std::string id = "assetWaveform." + std::to_string(assetId);
    Element found;
    EXPECT_TRUE(driver().waitUntil(id, [&] {
      found = ProgramDriver::byId(id, row(assetId));
      return found.isValid() && found.displayed() && !ProgramDriver::text(found).empty();
    }, std::chrono::seconds(10)));
    driver().frames(3);
    return found;
  }
  // The screen's pixel at the fractions of the element's width and height.
  std::uint32_t pixelAt(const Element& element, float x, float y) {
    const fyrne::gfx::Rect<float> box = ProgramDriver::rect(element);
    return driver().pixel(static_cast<int>(box.xy.x + box.wh.x * x), static_cast<int>(box.xy.y + box.wh.y * y)).value_or(0);
  }
};

// The tone of the first asset is at full scale for its first half and silent for its second:
// the first half of its cell is filled from top to bottom in the style's colour, the second
// half only near the centre. The silent asset shows a line at the centre and nothing above or
// below it.
TEST_F(UiAssetWaveformTest, PeaksFillTheCellsHeightAndSilenceIsACentreLine) {
  const Element tone = waveform(AssetScenario::kHalfTone);
  const Element silent = waveform(AssetScenario::kSilent);
  ASSERT_TRUE(tone.isValid() && silent.isValid());
  EXPECT_TRUE(tone.hasStyle("AssetListItem.waveform"));
  const std::optional<std::uint32_t> colour = ProgramDriver::colorProp(tone, kProp<"color">);
  ASSERT_TRUE(colour) << "the waveform's style gives no colour";
  const fyrne::gfx::Rect<float> box = ProgramDriver::rect(tone);
  ASSERT_GE(box.wh.y, 8.0f) << "too low a cell to read a shape";
  driver().screenshot("waveforms");

  const auto inColour = [&](std::uint32_t shown) { return closeColors(shown, *colour); };
  for (const float x : {0.1f, 0.25f, 0.4f}) {
    for (const float y : {0.15f, 0.5f, 0.85f}) {
      EXPECT_TRUE(inColour(pixelAt(tone, x, y))) << std::hex << "tone at " << x << ", " << y << ": "
                                                   << pixelAt(tone, x, y) << " instead of " << *colour;
    }
  }
  for (const Element& quiet : {tone, silent}) {
    for (const float x : {0.6f, 0.75f, 0.9f}) {
      for (const float y : {0.15f, 0.85f}) {
        EXPECT_FALSE(inColour(pixelAt(quiet, x, y))) << "silence drawn at " << x << ", " << y;
      }
    }
  }
  // The centre line: along the centre a pixel differs from the background above it.
  const fyrne::gfx::Rect<float> line = ProgramDriver::rect(silent);
  const int centre = static_cast<int>(line.xy.y + line.wh.y / 2);
  for (const float x : {0.25f, 0.5f, 0.75f}) {
    const std::uint32_t background = pixelAt(silent, x, 0.15f);
    bool drawn = false;
    for (int y = centre - 1; y <= centre + 1; ++y) {
      const int column = static_cast<int>(line.xy.x + line.wh.x * x);
      drawn = drawn || !closeColors(driver().pixel(column, y).value_or(background), background);
    }
    EXPECT_TRUE(drawn) << "no centre line at " << x;
  }
}

}  // namespace
}  // namespace qeth::program::testing
