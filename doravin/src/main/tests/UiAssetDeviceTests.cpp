// The audio device and the asset player: the first play starts the device of the audio settings
// (the null device of the tests); a device that does not exist leaves the player with the reason
// and a disabled play button, and the program goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/model/AudioSettings.h"
#include "app/model/MainViewState.h"
#include "fyrne/audio/AudioDeviceDetails.h"
#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

using fyrne::audio::AudioBackendStatus;

class UiAssetDeviceTest : public AssetEndToEndTest {
protected:
  void SetUp() override {
    AssetEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  }
};

TEST_F(UiAssetDeviceTest, TheFirstPlayStartsTheDevice) {
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().frames(10);
  EXPECT_NE(backendStatus(), AudioBackendStatus::kActive) << "the device runs before a play";
  driver().doubleClick(row(AssetScenario::kLongTone));
  EXPECT_TRUE(waitForPlaying("the long tone playing"));
  EXPECT_TRUE(driver().waitUntil("the device active", [&] { return backendStatus() == AudioBackendStatus::kActive; },
                                 std::chrono::seconds(5)));
  EXPECT_FALSE(driver().byId("assetPlayerError").isValid()) << "an error shows";
}

TEST_F(UiAssetDeviceTest, AMissingOutputDeviceIsShownAndTheProgramGoesOn) {
  app::model::AudioSettings settings;
  fyrne::audio::AudioDeviceDetails missing;
  missing.name = "No Such Output Device";
  missing.deviceType = fyrne::audio::AudioDeviceType::kAudioOutput;
  settings.config.outputDevice = missing;
  ASSERT_TRUE(driver().assign(driver().dataRoot(), settings));

  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  std::string shown;
  ASSERT_TRUE(driver().waitUntil("the device's error", [&] {
    shown = ProgramDriver::text(driver().byId("assetPlayerError"));
    return shown.rfind("Audio output not available", 0) == 0;
  }, std::chrono::seconds(10))) << "shown \"" << shown << "\"";
  EXPECT_GT(shown.size(), std::string("Audio output not available").size()) << "no reason";
  EXPECT_TRUE(disabled(ProgramDriver::byId("assetPlayButton", player())));
  EXPECT_NE(backendStatus(), AudioBackendStatus::kActive);
  const std::optional<fyrne::audio::Sound> held = sound();
  EXPECT_FALSE(held && held->playing()) << "a sound plays without a device";
  driver().screenshot("no-device");

  // The program goes on: the browser still answers the user.
  driver().click(driver().byId("backToProducts"));
  EXPECT_TRUE(driver().waitUntil("the product grid", [&] { return !driver().byId("assetBrowser").isValid() && grid().isValid(); }));
  EXPECT_TRUE(driver().running());
}

}  // namespace
}  // namespace qeth::program::testing
