// The asset player on the null audio device: a row's click fades it in bound to the row's asset
// (out for an asset without a preview), a double click plays the preview streamed from nginx
// with the play cursor moving, Space pauses, a press on its waveform seeks, picking another
// asset stops the previous sound, play after the end starts the preview again, and another
// product's list starts with an empty player. Space follows what the player showed, on a busy
// machine too, and with previews that arrive slowly a Space right after the double click, or a
// second later, pauses for good, the pick making one sound.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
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

  // Space pauses; the position stays. (The screenshot of the playing preview comes later: one
  // takes longer than the 4 s tone in an instrumented build, which would have ended meanwhile.)
  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("paused", [&] { return !first->playing(); }, std::chrono::seconds(5)));
  EXPECT_EQ(playIcon(), "res:/images/play.svg");
  driver().frames(3);
  const unsigned long long paused = first->position();
  const float pausedWidth = cursorFraction();
  EXPECT_FALSE(first->atEnd()) << "the preview had ended before the pause";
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
  driver().screenshot("playing");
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

// On a busy machine the user's presses meet frames far apart. Two presses handled in one frame
// pause and play again, the second following the first; so do a press on the waveform and a
// Space. A press handled after the preview ended unseen (no frame ran since the player showed it
// playing) pauses it as the user saw it, and the next one plays it from the beginning.
TEST_F(UiAssetPlayerTest, SpaceFollowsWhatThePlayerShowed) {
  ASSERT_NO_FATAL_FAILURE(select(AssetScenario::kLongTone));
  driver().doubleClick(row(AssetScenario::kLongTone));
  std::optional<fyrne::audio::Sound> played = waitForPlaying("the long tone playing");
  ASSERT_TRUE(played);
  const unsigned long long total = played->totalFrameCount().value_or(0);
  ASSERT_GT(total, 0U);

  driver().pressKey(SDLK_SPACE);
  driver().pressKey(SDLK_SPACE);
  driver().frames(3);
  EXPECT_TRUE(played->playing()) << "two presses in one frame left it paused";
  EXPECT_EQ(playIcon(), "res:/images/pause.svg");

  // Past the middle, a left press on the waveform at a quarter (which pauses there) and a Space
  // handled in the same frame (which plays on from there): the press is what the user asked for
  // last, whether or not a frame has shown it yet. Once both were handled no frame runs until the
  // device has played the rest.
  ASSERT_TRUE(driver().waitUntil("past the middle", [&] { return played->position() > total * 3 / 5; },
                                 std::chrono::seconds(10)));
  const fyrne::gfx::Rect<float> area = ProgramDriver::rect(ProgramDriver::byId("assetPlayerWaveform", player()));
  const float x = area.xy.x + area.wh.x / 4;
  const float y = area.xy.y + area.wh.y / 2;
  driver().moveMouse(x, y);
  driver().mouseButton(x, y, true);
  driver().mouseButton(x, y, false);
  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("the press at a quarter", [&] { return played->position() < total / 2; },
                                 std::chrono::seconds(5)))
      << "at " << played->position() << " of " << total;
  ASSERT_TRUE(played->playing()) << "the Space after the press paused it again, at " << played->position();
  EXPECT_EQ(playIcon(), "res:/images/pause.svg");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!played->atEnd() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(played->atEnd()) << "at " << played->position() << " of " << total;

  driver().pressKey(SDLK_SPACE);
  driver().frames(3);
  EXPECT_FALSE(played->playing()) << "the press started the ended preview again, at " << played->position();
  EXPECT_TRUE(played->atEnd());
  EXPECT_EQ(playIcon(), "res:/images/play.svg");
  driver().screenshot("ended");

  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("playing from the beginning", [&] { return played->playing() && !played->atEnd(); },
                                 std::chrono::seconds(5)));
  EXPECT_LT(played->position(), total / 2);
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

// When Space comes after the double click that asked to play the preview.
struct SpaceAfterPlay {
  const char* name;
  std::chrono::milliseconds delay;
};
void PrintTo(const SpaceAfterPlay& moment, std::ostream* out) { *out << moment.name; }

// The previews arrive slowly (nginx's "/paced" route), as over a slow network or on a busy
// machine: the sound is still being made, or has just started, when the user presses Space.
class UiAssetSlowPreviewTest : public AssetEndToEndTest, public ::testing::WithParamInterface<SpaceAfterPlay> {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(browseInstalledProduct("/paced"));
  }
  // Runs frames for `duration`, noting every sound the player holds meanwhile.
  void watch(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end && driver().frame()) {
      note();
    }
  }
  void note() {
    const std::optional<fyrne::audio::Sound> held = sound();
    if (held && std::find(m_sounds.begin(), m_sounds.end(), *held) == m_sounds.end()) {
      m_sounds.push_back(*held);
    }
  }

  // Every sound the player held, in the order they came.
  std::vector<fyrne::audio::Sound> m_sounds;
};

// A double click, then Space: the preview stays paused from then on, however late its sound
// comes, and the pick made one sound (one request for the preview's address).
TEST_P(UiAssetSlowPreviewTest, SpaceAfterADoubleClickPausesForGood) {
  const std::string address =
      "/client/api/v4/files/" + std::to_string(AssetScenario::previewFileId(AssetScenario::kLongTone)) + "/download";
  driver().doubleClick(row(AssetScenario::kLongTone));
  watch(GetParam().delay);
  driver().pressKey(SDLK_SPACE);
  ASSERT_TRUE(driver().waitUntil("the preview's sound", [&] {
    note();
    return !m_sounds.empty() && !m_sounds.back().loading();
  }, std::chrono::seconds(20))) << "the preview's sound did not come";
  fyrne::audio::Sound held = m_sounds.back();
  ASSERT_TRUE(driver().waitUntil("the sound paused", [&] { return !held.playing(); }, std::chrono::seconds(5)))
      << "playing at " << held.position();
  driver().frames(3);
  const unsigned long long paused = held.position();
  EXPECT_FALSE(held.atEnd()) << "played to its end, not paused";
  EXPECT_LT(paused, held.totalFrameCount().value_or(0)) << "played to its end, not paused";
  for (int second = 0; second < 3; ++second) {
    watch(std::chrono::seconds(1));
    EXPECT_FALSE(held.playing()) << "playing again after " << second + 1 << " s, at " << held.position();
    EXPECT_EQ(held.position(), paused) << "moved on after " << second + 1 << " s";
  }
  EXPECT_EQ(playIcon(), "res:/images/play.svg") << "the button does not offer to play";
  EXPECT_EQ(m_sounds.size(), 1U) << "sounds made for one pick";
  EXPECT_EQ(servers().api().requestsTo(address).size(), 1U) << "loads of the preview for one pick";
  driver().screenshot("paused");
}

INSTANTIATE_TEST_SUITE_P(Moments, UiAssetSlowPreviewTest,
                         ::testing::Values(SpaceAfterPlay{"AtOnce", std::chrono::milliseconds(0)},
                                           SpaceAfterPlay{"AfterASecond", std::chrono::milliseconds(1000)}),
                         [](const ::testing::TestParamInfo<SpaceAfterPlay>& moment) { return std::string(moment.param.name); });

}  // namespace
}  // namespace qeth::program::testing
