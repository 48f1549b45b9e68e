// The module "audio" in a System: its set-ups with and without a back end, its dependencies,
// the order in which it releases engine and back end, a second System in the same process, and
// its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/Module.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundSource.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/vfs/FileFormatRegistry.h"
#include "fyrne/vfs/VfsModule.h"
#include "support/AudioSystemFixture.h"
#include "support/SoundEngineFixture.h"

namespace fyrne::audio::test {
namespace {

// The display name of the one audio format entered for the extension; "" for none.
std::string formatName(std::string_view extension) {
  const std::vector<const vfs::FileFormatInfo*> formats =
      vfs::FileFormatRegistry::instance().selectForLoad(extension, TypeSet{typeInfo<SoundSource>().id});
  return formats.size() == 1 ? std::string(formats.front()->name) + "|" + std::string(formats.front()->description)
                             : std::string();
}

struct SetUpCase {
  const char* name;
  bool withBackend;
};

class AudioModuleSetUpTest : public AudioSystemTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(AudioModuleSetUpTest, PreparesWithOrWithoutABackEnd) {
  const bool withBackend = GetParam().withBackend;
  AudioModule* module = startWith(withBackend ? makeNullBackend() : nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->getBackend() != nullptr, withBackend);
  EXPECT_EQ(module->getEngine() != nullptr, withBackend);

  EXPECT_EQ(formatName("wav"),
            "WAV Audio File|Common lossless audio file format that is available on most platforms and supports "
            "different kinds of meta data");
  EXPECT_EQ(formatName("mp3"), "MP3 Audio File|Common lossy audio file format that is available on most platforms");
  EXPECT_EQ(formatName("FLAC"), "FLAC Audio File|Common lossless audio file format");
  EXPECT_EQ(formatName("ogg"), "");
  EXPECT_EQ(formatName("opus"), "");

  EXPECT_EQ(script("return type(Sound) .. ' ' .. type(AudioFilePeakData) .. ' ' .. type(audio)"),
            withBackend ? "table table table" : "nil nil nil");

  if (withBackend) {
    // A source whose last handle goes is destroyed by the engine's update, which the tick reaches.
    files.sox("tone.wav", 48000, 2, "-b 16", 4800);
    Result<SoundSource> sound = module->getEngine()->createSoundSource(path("tone.wav"), SoundLoadStrategy::kLoad);
    ASSERT_TRUE(sound.hasValue()) << sound.error().message();
    const BlockWatch watch(*sound);
    sound->reset();
    EXPECT_FALSE(watch.gone());
    host().tick();
    EXPECT_TRUE(watch.gone());
  } else {
    host().tick(3);
  }
}

INSTANTIATE_TEST_SUITE_P(BackEnds, AudioModuleSetUpTest,
                         ::testing::Values(SetUpCase{"NullDevice", true}, SetUpCase{"None", false}),
                         [](const auto& test) { return std::string(test.param.name); });

using AudioModuleTest = AudioSystemTest;

TEST_F(AudioModuleTest, UsesTheVfsAndScriptModulesLoadedBefore) {
  Result<script::ScriptModule*> scripts = host().system().loadModule<script::ScriptModule>();
  ASSERT_TRUE(scripts.hasValue());
  BasicModule* fileModule = host().system().getModule(vfs::VfsModule::kId);
  ASSERT_NE(loadAudio(makeNullBackend()), nullptr);
  EXPECT_EQ(host().system().getModule(script::ScriptModule::kId), *scripts);
  EXPECT_EQ(host().system().getModule(vfs::VfsModule::kId), fileModule);
}

TEST_F(AudioModuleTest, AnUnpreparedModuleDestroysItsBackEnd) {
  auto log = std::make_shared<std::vector<std::string>>();
  {
    AudioModule module(std::make_unique<FakeAudioBackend>(log));
    EXPECT_NE(module.getBackend(), nullptr);
    EXPECT_EQ(module.getEngine(), nullptr);
  }
  EXPECT_EQ(*log, std::vector<std::string>{"destroyed"});
}

// The engine detaches itself (empty listener, then empty processor) before the back end goes.
TEST_F(AudioModuleTest, APreparedModuleDestroysTheEngineBeforeTheBackEnd) {
  auto log = std::make_shared<std::vector<std::string>>();
  ASSERT_NE(loadAudio(std::make_unique<FakeAudioBackend>(log)), nullptr);
  start();
  log->clear();
  host().reset();
  EXPECT_EQ(*log, (std::vector<std::string>{"listener:empty", "processor:empty", "destroyed"}));
}

// A second System while the first runs (the type database frozen): its audio module prepares,
// enters no format twice and installs no conversion again, and its states get the classes.
TEST_F(AudioModuleTest, ASecondSystemInTheSameProcessPreparesItsAudioModule) {
  startWith(makeNullBackend());
  const TypeFunctions& soundFunctions = *typeInfo<Sound>().functions;
  const auto toScript = soundFunctions.toScript;
  ASSERT_NE(toScript, nullptr);

  fyrne::testing::TestHost second;
  Result<vfs::VfsModule*> secondFiles = second.system().loadModule<vfs::VfsModule>();
  ASSERT_TRUE(secondFiles.hasValue());
  Result<AudioModule*> audio = second.system().loadModule<AudioModule>(makeNullBackend());
  ASSERT_TRUE(audio.hasValue()) << audio.error().message();
  EXPECT_NE((*audio)->getEngine(), nullptr);
  ASSERT_TRUE(second.system().start().hasValue());
  EXPECT_EQ(vfs::FileFormatRegistry::instance().selectForLoad("wav", TypeSet{typeInfo<SoundSource>().id}).size(), 1u);
  EXPECT_EQ(soundFunctions.toScript, toScript);
  std::unique_ptr<script::ScriptState> state = script::bindScriptStateWithSystemContext(second.system().context(), m_logger);
  EXPECT_EQ(run(*state, "return type(Sound)"), "table");
  state.reset();
  second.reset();
}

// A module under the name "vfs" that is not the VFS module (its prepare failed).
class FailingVfsModule : public Module<StringId{"vfs"}> {
public:
  Result<Nothing> prepare() override { return Error("no file systems"); }
};

TEST_F(AudioModuleTest, FailsWhenTheVfsModuleDoesNotLoad) {
  fyrne::testing::TestHost other;
  Result<FailingVfsModule*> failing = other.system().loadModule<FailingVfsModule>();
  ASSERT_FALSE(failing.hasValue());
  EXPECT_EQ(failing.error().message(), "no file systems");
  auto log = std::make_shared<std::vector<std::string>>();
  Result<AudioModule*> audio = other.system().loadModule<AudioModule>(std::make_unique<FakeAudioBackend>(log));
  ASSERT_FALSE(audio.hasValue());
  EXPECT_EQ(audio.error().message(), "Failed to load VFS module: Module not available");
  // The refused module went with its back end.
  EXPECT_EQ(*log, std::vector<std::string>{"destroyed"});
}

TEST_F(AudioModuleTest, AHookOnATypeThatIsNoActionIsRefusedAndLogged) {
  const Result<Nothing> hooked =
      host().runner().registerActionHook<AudioFilePeakData>([](ActionContext*, const AudioFilePeakData&) {});
  ASSERT_FALSE(hooked.hasValue());
  const std::string text = "Can't register action hook, incompatible type or type not registered";
  EXPECT_EQ(hooked.error().message(), text);
  const std::vector<std::string> lines = script::test::capture().lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.ends_with("|error|" + text); }));
}

}  // namespace
}  // namespace fyrne::audio::test
