// The audio controller and the choice of the audio system, on the application module over the
// headless GUI module, with miniaudio's null back end unless a case chooses otherwise.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppModule.h"
#include "app/AudioBackendChoice.h"
#include "app/AudioController.h"
#include "app/model/AudioSettings.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"
#include "support/AppTestHost.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::audio::AudioBackendConfig;
using model::AudioSettings;

// The application module loaded with $DORAVIN_AUDIO_DRIVER set to `driver()`.
class AudioControllerTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    m_environment.set(kAudioDriverVariable, std::string(driver()));
    AppRuntimeTest::SetUp();
  }
  virtual std::string_view driver() const { return "null"; }

  fyrne::EntityId root() { return storage().assure<fyrne::core::SingletonTag>().first; }
  AppModule& app() { return **system().getModule<AppModule>(); }
  AudioBackendConfig settings() { return storage().get<AudioSettings>(root())->value()->config; }
  AudioBackendConfig backendConfig() {
    return system().actionRunner().run(fyrne::audio::actions::GetBackendConfig{});
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
};

TEST_F(AudioControllerTest, SavedSettingsStayAndMissingOnesGetTheDefault) {
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "saved settings" : "no settings");
    AudioBackendConfig expected = AudioBackendConfig::defaultConfig();
    AudioController controller(system().context(), fyrne::getLogger("app.audio"), &app().telemetry());
    if (saved) {
      expected.sampleRate = 44100;
      expected.bufferSize = 256;
      ASSERT_TRUE(storage().assignOrUpdate<AudioSettings>(root(), AudioSettings{expected}).hasValue());
    } else {
      (void)storage().remove(root(), fyrne::typeInfo<AudioSettings>().id);
    }
    ASSERT_TRUE(controller.start().hasValue());
    EXPECT_EQ(settings(), expected);
  }
}

TEST_F(AudioControllerTest, AChangedSettingReachesTheObserverButNotTheBackEnd) {
  ASSERT_TRUE(system().start().hasValue());
  AudioController* controller = app().audioController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->backend(), (*system().getModule<fyrne::audio::AudioModule>())->getBackend());
  const AudioBackendConfig before = backendConfig();
  host().tick();

  AudioBackendConfig changed = settings();
  changed.sampleRate = 22050;
  ASSERT_TRUE(storage().assignOrUpdate<AudioSettings>(root(), AudioSettings{changed}).hasValue());
  host().tick();
  EXPECT_TRUE(controller->settingsObserver().updated().contains(root()));
  EXPECT_EQ(settings().sampleRate, 22050U);
  EXPECT_EQ(backendConfig(), before);
}

TEST_F(AudioControllerTest, TheNullDriverStartsTheDeviceOnRequest) {
  ASSERT_TRUE(system().start().hasValue());
  ASSERT_TRUE(system()
                  .actionRunner()
                  .run(fyrne::audio::actions::SetBackendConfig{AudioBackendConfig::defaultConfig(), true})
                  .hasValue());
  EXPECT_EQ(system().actionRunner().run(fyrne::audio::actions::GetBackendStatus{}),
            fyrne::audio::AudioBackendStatus::kActive);
}

// A chosen audio system that cannot start (no JACK library here, or no JACK server): the program
// starts silent on the null back end.
class AudioFallbackTest : public AudioControllerTest {
protected:
  void SetUp() override {
    // Where the JACK library is installed, it keeps two small blocks in its globals for the life
    // of the process. miniaudio unloads it again after the failed start, the blocks are then no
    // longer reachable, and the leak check at exit reports them from an unknown module, which no
    // suppression can name. Kept loaded, they stay reachable, as in a process that never unloads it.
    [[maybe_unused]] static void* const keptJack = dlopen("libjack.so.0", RTLD_NOW | RTLD_NODELETE);
    m_logs.emplace();
    AudioControllerTest::SetUp();
  }
  std::string_view driver() const override { return "jack"; }
  std::optional<testing::LogCapture> m_logs;
};

TEST_F(AudioFallbackTest, ABackEndListThatCannotStartFallsBackToNull) {
  ASSERT_TRUE(system().start().hasValue());
  fyrne::audio::AudioBackend* backend = (*system().getModule<fyrne::audio::AudioModule>())->getBackend();
  ASSERT_NE(backend, nullptr);
  const std::vector<testing::LogLine> warnings = m_logs->linesOf("app.audio");
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].level, fyrne::LogLevel::kWarning);
  EXPECT_EQ(warnings[0].text, "No audio output available (JACK); previews play silently");
}

TEST(AudioBackendChoiceTest, TheVariableNamesOneSystemOrTheDefaultList) {
  struct Case {
    const char* driver;
    std::vector<std::string_view> names;
    bool warned;
  };
  const Case cases[] = {
      {nullptr, {}, false},           {"", {}, false},
      {"pulseaudio", {"PulseAudio"}, false}, {"alsa", {"ALSA"}, false},
      {"jack", {"JACK"}, false},      {"null", {"Null"}, false},
      {"bogus", {}, true},            {"NULL", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver == nullptr ? "(unset)" : c.driver);
    testing::LogCapture logs;
    EXPECT_EQ(audioBackendNames(c.driver, *fyrne::getLogger("app.audio")), c.names);
    const std::vector<testing::LogLine> lines = logs.linesOf("app.audio");
    EXPECT_EQ(lines.size(), c.warned ? 1U : 0U);
    if (c.warned && !lines.empty()) {
      EXPECT_EQ(lines[0].level, fyrne::LogLevel::kWarning);
    }
  }
}

}  // namespace
}  // namespace qeth::app
