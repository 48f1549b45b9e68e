// The audio actions on a system without audio support, run natively and from scripts, and the
// audio types as scripts see them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Path.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSound.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"
#include "support/AudioTypesFixture.h"
#include "support/ScriptFixture.h"

namespace fyrne::audio {
namespace {

// A started System with the modules "script" and "audio" (types only: no back end, no sound
// engine) and one script state bound to it.
class AudioActionsTest : public script::test::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    testing::bindAudioTypes(db());
    start();
    m_state = bindState();
  }
  void TearDown() override {
    m_state.reset();
    ScriptTest::TearDown();
  }

  std::unique_ptr<script::ScriptState> m_state;
};

// Each action answers as it does where audio support is missing; a value that is not the action
// (or an empty optional of it) is refused before the body runs.
TEST_F(AudioActionsTest, ActionsWithoutAudioSupport) {
  actions::CreateAudioFilePeakData noResolution;
  noResolution.maxResolution = 0;
  actions::CreateAudioFilePeakData noPath;
  actions::CreateAudioFilePeakData peaks;
  peaks.sourcePath = Path("/sounds/creak.wav");
  actions::SetBackendConfig startDefault;
  startDefault.config = AudioBackendConfig::defaultConfig();
  startDefault.prepare = true;
  actions::CreateSound sound;
  sound.path = Path("/sounds/creak.wav");
  struct Case {
    const char* trace;
    Any action;
    std::optional<Any> value;  // none: fails with `error`
    const char* error = "";
  };
  const Case cases[] = {
      {"status", Any(actions::GetBackendStatus{}), Any(AudioBackendStatus::kUnavailable)},
      {"configuration", Any(actions::GetBackendConfig{}), Any(AudioBackendConfig{})},
      {"set configuration", Any(startDefault), std::nullopt, "Audio support not available"},
      {"sound source", Any(actions::CreateSoundSource{sound.path, SoundLoadStrategy::kStream}), std::nullopt,
       "Audio support not available"},
      {"sound", Any(sound), std::nullopt, "Audio support not available"},
      {"sound in an optional", Any(std::optional<actions::CreateSound>(sound)), std::nullopt,
       "Audio support not available"},
      {"sound in an empty optional", Any(std::optional<actions::CreateSound>()), std::nullopt, "Invalid Action type"},
      {"peaks", Any(peaks), std::nullopt, "Audio support not available"},
      {"peaks at resolution 0", Any(noResolution), std::nullopt, "Max resolution must be > 0"},
      {"peaks without a path", Any(noPath), std::nullopt, "Invalid path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const Result<Any> ran = host().runner().run(c.action);
    if (c.value) {
      ASSERT_TRUE(ran.hasValue()) << ran.error().message();
      EXPECT_EQ(&ran->type(), &c.value->type());
      EXPECT_TRUE(ran->equals(*c.value));
    } else {
      ASSERT_FALSE(ran.hasValue());
      EXPECT_EQ(ran.error().message(), c.error);
    }
  }
}

TEST_F(AudioActionsTest, TheAudioTypesInScripts) {
  script::test::expectChunks(
      m_state->L(),
      {
          {"return Audio.SoundLoadStrategy.kStream", "5"},
          {"local a = Audio.Actions.CreateSound:new() return tostring(a.path) .. '|' .. a.loadStrategy", "|0"},
          {"local a = Audio.Actions.CreateSound:new() a.loadStrategy = Audio.SoundLoadStrategy.kStream "
           "return a.loadStrategy",
           "5"},
          {"local a = Audio.Actions.CreateSound:new() a.loadStrategy = 7",
           "Type mismatch - expected audio.primitives.SoundLoadStrategy, got number"},
          {"local a = Audio.Actions.CreateAudioFilePeakData:new() "
           "return a.maxResolution .. ' ' .. tostring(a.forceCompression)",
           "1024 false"},
          {"return Audio.Actions.CreateAudioFilePeakData:new().maxChannelCount", "Field \"maxChannelCount\" not found"},
          {"return tostring(Audio.Model.AudioFileMetaData.vendor)", "vendor"},
          {"local a = Audio.Actions.SetBackendConfig:new() a.config = {sampleRate = 48000}",
           "Can't set read-only field"},
          {"return fyrne.actionRunner:run(Audio.Actions.CreateSound:new()).error", "Audio support not available"},
          {"return fyrne.actionRunner:run(Audio.Actions.GetBackendStatus).value", "4"},
      });
}

}  // namespace
}  // namespace fyrne::audio
