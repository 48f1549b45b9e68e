// The audio actions on three systems (audio with a sound engine, audio without a back end, no
// audio module), the configuration actions over a back end whose answers a test sets, the
// reference a created sound's result holds, and the audio types as scripts see them.
#include <gtest/gtest.h>

#include <memory>
#include <array>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/Path.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSound.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundSource.h"
#include "support/AudioSystemFixture.h"
#include "support/AudioTypesFixture.h"
#include "support/SoundEngineFixture.h"
#include "support/ScriptFixture.h"

namespace fyrne::audio {
namespace {

using script::test::raises;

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

TEST_F(AudioActionsTest, TheAudioTypesInScripts) {
  script::test::expectChunks(
      m_state->L(),
      {
          {"return Audio.SoundLoadStrategy.kStream", "5"},
          {"local a = Audio.Actions.CreateSound:new() return tostring(a.path) .. '|' .. a.loadStrategy", "|0"},
          {"local a = Audio.Actions.CreateSound:new() a.loadStrategy = Audio.SoundLoadStrategy.kStream "
           "return a.loadStrategy",
           "5"},
          raises("local a = Audio.Actions.CreateSound:new() a.loadStrategy = 7",
                 "Type mismatch - expected audio.primitives.SoundLoadStrategy, got number"),
          {"local a = Audio.Actions.CreateAudioFilePeakData:new() "
           "return a.maxResolution .. ' ' .. tostring(a.forceCompression)",
           "1024 false"},
          raises("return Audio.Actions.CreateAudioFilePeakData:new().maxChannelCount",
                 "Field \"maxChannelCount\" not found"),
          {"return tostring(Audio.Model.AudioFileMetaData.vendor)", "vendor"},
          raises("local a = Audio.Actions.SetBackendConfig:new() a.config = {sampleRate = 48000}",
                 "Can't set read-only field"),
          {"return fyrne.actionRunner:run(Audio.Actions.CreateSound:new()).error", "Audio support not available"},
          {"return fyrne.actionRunner:run(Audio.Actions.GetBackendStatus).value", "4"},
      });
}

// ---- the actions on three systems ----------------------------------------------------------------

enum class Setup { kEngine, kNoBackEnd, kNoModule };

struct SetupCase {
  const char* name;
  Setup setup;
};

class AudioActionsOnSystemsTest : public test::AudioSystemTest, public ::testing::WithParamInterface<SetupCase> {
protected:
  void SetUp() override {
    AudioSystemTest::SetUp();
    files.sox("tone.wav", 48000, 2, "-b 16", 4800);
    if (GetParam().setup == Setup::kEngine) {
      loadAudio(test::makeNullBackend());
    } else if (GetParam().setup == Setup::kNoBackEnd) {
      loadAudio(nullptr);
    } else {
      testing::bindAudioTypes(TypeDb::instance());  // the types without the module
    }
    start();
  }

  // The outcome as text: the error, the handle's type, the status, or whose configuration.
  std::string describe(const Result<Any>& ran) const {
    if (!ran) {
      return "error: " + std::string(ran.error().message());
    }
    if (ran->isExactly<Sound>()) {
      return "Sound";
    }
    if (ran->isExactly<SoundSource>()) {
      return "SoundSource";
    }
    if (const auto* status = ran->tryGet<AudioBackendStatus>()) {
      return "status " + std::to_string(static_cast<int>(*status));
    }
    if (const auto* config = ran->tryGet<AudioBackendConfig>()) {
      if (*config == AudioBackendConfig{}) {
        return "empty configuration";
      }
      const AudioBackend* backend = m_audio != nullptr ? m_audio->getBackend() : nullptr;
      return backend != nullptr && *config == backend->getConfig() ? "the back end's configuration" : "other";
    }
    return ran->isExactly<Nothing>() || ran->empty() ? "nothing" : "other";
  }
};

// Without an engine or a back end every action answers as without audio; the engine's own errors
// and the refusal of a value that is not the action pass unchanged.
TEST_P(AudioActionsOnSystemsTest, AnswerAsTheSystemAllows) {
  const auto index = static_cast<std::size_t>(GetParam().setup);
  const std::string unavailable = "error: Audio support not available";
  actions::CreateSound sound{path("tone.wav"), SoundLoadStrategy::kLoad};
  actions::CreateSound missing{path("missing.wav"), SoundLoadStrategy::kLoad};
  actions::CreateAudioFilePeakData noResolution;
  noResolution.maxResolution = 0;
  struct Case {
    const char* trace;
    Any action;
    std::array<std::string, 3> expected;  // engine, no back end, no module
  };
  const Case cases[] = {
      {"status", Any(actions::GetBackendStatus{}),
       {"status " + std::to_string(static_cast<int>(AudioBackendStatus::kUninitialized)), "status 4", "status 4"}},
      {"configuration", Any(actions::GetBackendConfig{}),
       {"the back end's configuration", "empty configuration", "empty configuration"}},
      {"sound", Any(sound), {"Sound", unavailable, unavailable}},
      {"sound source", Any(actions::CreateSoundSource{sound.path, SoundLoadStrategy::kStream}),
       {"SoundSource", unavailable, unavailable}},
      {"sound in an optional", Any(std::optional<actions::CreateSound>(sound)), {"Sound", unavailable, unavailable}},
      {"sound in an empty optional", Any(std::optional<actions::CreateSound>()),
       {"error: Invalid Action type", "error: Invalid Action type", "error: Invalid Action type"}},
      {"a path that does not exist", Any(missing), {"error: Invalid file", unavailable, unavailable}},
      {"peaks at resolution 0", Any(noResolution),
       {"error: Max resolution must be > 0", "error: Max resolution must be > 0", "error: Max resolution must be > 0"}},
      {"peaks without a path", Any(actions::CreateAudioFilePeakData{}),
       {"error: Invalid path", "error: Invalid path", "error: Invalid path"}},
      {"peaks", Any(actions::CreateAudioFilePeakData{path("missing.wav")}),
       {"error: Invalid file", unavailable, unavailable}},
      {"set configuration", Any(actions::SetBackendConfig{AudioBackendConfig::defaultConfig(), false}),
       {"nothing", unavailable, unavailable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(describe(host().runner().run(c.action)), c.expected[index]);
  }
  // Each call entry refuses a value of another type before it looks for the module.
  fyrne::detail::ActionState state;
  state.runner = &host().runner();
  Storage& storage = host().system().storage();
  ActionContext context(&state, &storage, &storage, EntityId{0}, nullptr);
  for (const TypeInfo* type : {&typeInfo<actions::CreateSound>(), &typeInfo<actions::CreateSoundSource>(),
                               &typeInfo<actions::CreateAudioFilePeakData>(), &typeInfo<actions::SetBackendConfig>(),
                               &typeInfo<actions::GetBackendConfig>(), &typeInfo<actions::GetBackendStatus>()}) {
    SCOPED_TRACE(type->name);
    EXPECT_EQ(describe(type->functions->callAsAction(Any(Path("x")), context)), "error: Invalid Action type");
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, AudioActionsOnSystemsTest,
                         ::testing::Values(SetupCase{"Engine", Setup::kEngine}, SetupCase{"NoBackEnd", Setup::kNoBackEnd},
                                           SetupCase{"NoModule", Setup::kNoModule}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- the configuration actions --------------------------------------------------------------------

using AudioConfigurationTest = test::AudioSystemTest;

// SetBackendConfig applies, and starts the device only when asked and only after the back end
// took the configuration; the back end's errors come back unchanged.
TEST_F(AudioConfigurationTest, SetBackendConfigAppliesThenStarts) {
  auto owned = std::make_unique<test::FakeAudioBackend>();
  test::FakeAudioBackend& backend = *owned;
  loadAudio(std::move(owned));
  start();
  AudioBackendConfig wanted = AudioBackendConfig::defaultConfig();
  wanted.sampleRate = 44100;
  struct Case {
    const char* trace;
    bool prepare;
    std::optional<std::string> applyError;
    std::optional<std::string> startError;
    std::string error;  // empty: success
    AudioBackendStatus status;
    int starts;
  };
  const Case cases[] = {
      {"apply only", false, std::nullopt, std::nullopt, "", AudioBackendStatus::kUninitialized, 0},
      {"refused", true, "Invalid sample rate", std::nullopt, "Invalid sample rate",
       AudioBackendStatus::kUninitialized, 0},
      {"start fails", true, std::nullopt, "Failed to initialize device", "Failed to initialize device",
       AudioBackendStatus::kUninitialized, 1},
      {"apply and start", true, std::nullopt, std::nullopt, "", AudioBackendStatus::kActive, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    backend.status = AudioBackendStatus::kUninitialized;
    backend.config = AudioBackendConfig::defaultConfig();
    backend.applyError = c.applyError;
    backend.startError = c.startError;
    backend.starts = 0;
    const Result<Nothing> ran = host().runner().run(actions::SetBackendConfig{wanted, c.prepare});
    EXPECT_EQ(ran ? std::string() : std::string(ran.error().message()), c.error);
    EXPECT_EQ(backend.status, c.status);
    EXPECT_EQ(backend.starts, c.starts);
    EXPECT_EQ(backend.config == wanted, !c.applyError.has_value());
    EXPECT_EQ(host().runner().run(actions::GetBackendStatus{}), c.status);
  }
}

TEST_F(AudioConfigurationTest, SetBackendConfigStartsTheNullDevice) {
  AudioModule* module = loadAudio(test::makeNullBackend());
  start();
  const AudioBackendConfig current = module->getBackend()->getConfig();
  ASSERT_TRUE(host().runner().run(actions::SetBackendConfig{current, true}));
  EXPECT_EQ(host().runner().run(actions::GetBackendStatus{}), AudioBackendStatus::kActive);
  module->getBackend()->release();
}

// ---- the reference of a created sound ----------------------------------------------------------

// The run's result holds the sound's one reference, on a worker as on the main thread: the
// finalizer sees it beside the mixer's, and once the device has mixed a block, dropping the
// result destroys the sound at the next update.
TEST_F(AudioConfigurationTest, ACreatedSoundsResultHoldsOneReference) {
  files.sox("tone.wav", 48000, 2, "-b 16", 4800);
  AudioModule* module = loadAudio(test::makeNullBackend());
  struct Seen {
    int handles;
    std::thread::id thread;
  };
  std::vector<Seen> seen;
  std::mutex seenLock;
  ASSERT_TRUE(host().runner().registerActionFinalizer<actions::CreateSound>(
      [&](const ActionContext*, const actions::CreateSound&, const Result<Any>& result) {
        const Sound* sound = result ? result->tryGet<Sound>() : nullptr;
        std::scoped_lock guard(seenLock);
        seen.push_back({sound != nullptr && !sound->empty() ? sound->block()->handles.load() : -1,
                        std::this_thread::get_id()});
      }));
  start();

  Result<Any> ran = host().runner().run(Any(actions::CreateSound{path("tone.wav"), SoundLoadStrategy::kLoad}));
  ASSERT_TRUE(ran.hasValue()) << ran.error().message();
  const test::BlockWatch watch(*ran->tryGet<Sound>());
  EXPECT_EQ(watch.handles(), 2);  // the result's and the mixer's
  ASSERT_TRUE(module->getBackend()->start());
  ran = Error("dropped");
  EXPECT_TRUE(host().tickUntil([&] { return watch.gone(); }));

  Result<AsyncHandle<Any>> handle =
      host().runner().runAsync(Any(actions::CreateSound{path("tone.wav"), SoundLoadStrategy::kLoad}), EntityId{0});
  ASSERT_TRUE(handle.hasValue());
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  module->getBackend()->release();
  std::scoped_lock guard(seenLock);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].handles, 2);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
  EXPECT_GE(seen[1].handles, 1);
  EXPECT_LE(seen[1].handles, 2);  // the mixer may already have let go on the device thread
  EXPECT_NE(seen[1].thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace fyrne::audio
