// The asset player on the null audio device: a row's click fades it in bound to the row's asset
// (out for an asset without a preview), a double click plays the preview streamed from nginx
// with the play cursor moving, Space pauses, a press on its waveform seeks, picking another
// asset stops the previous sound, play after the end starts the preview again, and another
// product's list starts with an empty player.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/AssetEndToEndTest.h"
#include "support/AssetPreviews.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::detail::kProp;

class UiAssetPlayerTest : public AssetEndToEndTest {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  }

  // The asset's entity in the storage.
  fyrne::EntityId assetEntity(long long assetId) {
    return childWhere<app::model::ProductAudioAsset>(driver().dataRoot(), [&](const auto& asset) {
             return asset.assetId == assetId;
           }).value_or(fyrne::EntityId{});
  }
  // Selects the asset with a click on its row; waits until the player has faded in with it.
  void select(long long assetId) {
    driver().click(row(assetId));
    ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
    ASSERT_TRUE(waitForIdText("assetPlayerName", AssetScenario::installedAsset(assetId).fileName));
  }
};

TEST_F(UiAssetPlayerTest, SelectPlayPauseSeekAndSwitch) {
  EXPECT_LT(playerOpacity(), 0.001f) << "the player shows before a pick";
  ASSERT_NO_FATAL_FAILURE(select(AssetScenario::kLongTone));
  EXPECT_EQ(ProgramDriver::prop<fyrne::EntityId>(player(), kProp<"entity">),
            std::optional<fyrne::EntityId>(assetEntity(AssetScenario::kLongTone)));
  driver().screenshot("selected");

  // A double click plays; the cursor grows from frame to frame.
  driver().doubleClick(row(AssetScenario::kLongTone));
  std::optional<fyrne::audio::Sound> first = waitForPlaying("the long tone playing");
  ASSERT_TRUE(first);
  std::vector<float> widths;
  EXPECT_TRUE(driver().waitUntil("the cursor growing", [&] {
    const float now = cursorFraction();
    if (widths.empty() || now > widths.back()) {
      widths.push_back(now);
    }
    return widths.size() >= 4 && widths.front() < widths.back();
  }, std::chrono::seconds(10))) << ::testing::PrintToString(widths);
  driver().screenshot("playing");

  // Space pauses; the position stays.
  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("paused", [&] { return !first->playing(); }, std::chrono::seconds(5)));
  driver().frames(3);
  const unsigned long long paused = first->position();
  const float pausedWidth = cursorFraction();
  driver().frames(20);
  EXPECT_EQ(first->position(), paused);
  EXPECT_FLOAT_EQ(cursorFraction(), pausedWidth);
  EXPECT_GT(paused, 0U);

  // A left press at the middle of the waveform seeks to half of the length, within one slice.
  const std::optional<unsigned long long> total = first->totalFrameCount();
  ASSERT_TRUE(total) << "a preview served with its length";
  const fyrne::gfx::Rect<float> area = ProgramDriver::rect(ProgramDriver::byId("assetPlayerWaveform", player()));
  const float middleX = area.xy.x + area.wh.x / 2;
  const float middleY = area.xy.y + area.wh.y / 2;
  driver().moveMouse(middleX, middleY);
  driver().mouseButton(middleX, middleY, true);
  driver().mouseButton(middleX, middleY, false);
  const auto half = static_cast<long long>(*total / 2);
  long long position = 0;
  EXPECT_TRUE(driver().waitUntil("the seek to the middle", [&] {
    position = static_cast<long long>(first->position());
    return std::llabs(position - half) <= static_cast<long long>(*total / 256);
  }, std::chrono::seconds(5))) << "at " << position << " of " << *total;
  EXPECT_FALSE(first->playing()) << "a left press leaves the sound stopped";
  EXPECT_TRUE(driver().waitUntil("the cursor at the middle", [&] { return std::abs(cursorFraction() - 0.5f) < 0.02f; },
                                 std::chrono::seconds(5)))
      << cursorFraction();
  driver().screenshot("seeked");

  // Playing again, then picking another asset stops the first sound.
  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("playing again", [&] { return first->playing(); }, std::chrono::seconds(5)));
  ASSERT_NO_FATAL_FAILURE(select(AssetScenario::kHalfTone));
  EXPECT_TRUE(driver().waitUntil("the first sound stopped", [&] { return !first->playing(); }, std::chrono::seconds(5)));
  const unsigned long long stoppedAt = first->position();
  driver().frames(10);
  EXPECT_EQ(first->position(), stoppedAt);
  EXPECT_TRUE(driver().waitUntil("the new asset's sound", [&] { return sound() && *sound() != *first; },
                                 std::chrono::seconds(10)));
  driver().screenshot("switched");

  // An asset without a preview fades the player out.
  driver().click(row(AssetScenario::kNoPreview));
  EXPECT_TRUE(waitForOpacity("the player faded out", 0.0f));
  driver().screenshot("no-preview");
}

// A double click on a row that was not picked before plays it: the play request comes in the
// frame that binds the player to the asset, before the asset's records reach the player.
TEST_F(UiAssetPlayerTest, ADoubleClickPicksAndPlaysAtOnce) {
  driver().doubleClick(row(AssetScenario::kLongTone));
  std::optional<fyrne::audio::Sound> played = waitForPlaying("the long tone playing");
  ASSERT_TRUE(played);
  EXPECT_TRUE(waitForIdText("assetPlayerName", AssetScenario::installedAsset(AssetScenario::kLongTone).fileName));
  driver().screenshot("playing");
}

// At the end of a preview the sound stops there; play starts it again from the beginning.
TEST_F(UiAssetPlayerTest, PlayAfterTheEndStartsAgain) {
  ASSERT_NO_FATAL_FAILURE(select(AssetScenario::kShortTone));
  driver().doubleClick(row(AssetScenario::kShortTone));
  std::optional<fyrne::audio::Sound> played = waitForPlaying("the short tone playing");
  ASSERT_TRUE(played);
  ASSERT_TRUE(driver().waitUntil("the end of the preview", [&] { return played->atEnd() && !played->playing(); },
                                 std::chrono::seconds(10)));
  driver().frames(10);
  EXPECT_FALSE(played->playing()) << "the preview started again by itself";
  EXPECT_TRUE(played->atEnd());
  driver().screenshot("ended");

  const unsigned long long total = played->totalFrameCount().value_or(0);
  ASSERT_GT(total, 0U);
  // Playing again and no further on than the time since the click (and a quarter second of the
  // device's buffering) allows: started from the beginning, however slowly this machine runs.
  const auto clicked = std::chrono::steady_clock::now();
  driver().click(ProgramDriver::byId("assetPlayButton", player()));
  ASSERT_TRUE(driver().waitUntil("playing again", [&] { return played->playing() && !played->atEnd(); },
                                 std::chrono::seconds(5))) << "at " << played->position() << " of " << total;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
  const auto allowed = static_cast<unsigned long long>((elapsed + 0.25) * AssetPreviews::kSampleRate);
  EXPECT_LE(played->position(), allowed) << "not from the beginning: at " << played->position() << " of " << total;
  driver().screenshot("again");
}

// Another product's browser does not keep the previous product's file in its player: the sound
// stops, and the player shows nothing.
TEST_F(UiAssetPlayerTest, AnotherProductsBrowserStartsWithAnEmptyPlayer) {
  driver().doubleClick(row(AssetScenario::kLongTone));
  std::optional<fyrne::audio::Sound> played = waitForPlaying("the long tone playing");
  ASSERT_TRUE(played);
  driver().click(driver().byId("backToProducts"));
  ASSERT_TRUE(driver().waitUntil("the product grid", [&] { return !driver().byId("assetBrowser").isValid(); }));

  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kOtherVariantId, AssetScenario::otherAssets().size()));
  EXPECT_TRUE(waitForOpacity("the player hidden", 0.0f));
  EXPECT_EQ(ProgramDriver::text(ProgramDriver::byId("assetPlayerName", player())), "");
  EXPECT_FALSE(sound()) << "the player holds a sound";
  EXPECT_FALSE(played->playing());
  driver().screenshot("other-product");
}

}  // namespace
}  // namespace qeth::program::testing
