// The script classes Sound and AudioFilePeakData in states bound to a system with audio, and
// the asset browser's preview road from a script: CreateSound over HTTPS run asynchronously, the
// sound started from the handle's change listener, played on the null device and released.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fyrne/ActionContext.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/audio/AudioScriptApi.h"
#include "support/AudioSystemFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/NginxServer.h"
#include "support/SoundEngineFixture.h"

namespace fyrne::audio::test {
namespace {

using script::test::raises;

// Fixture for the tests below, which run their chunks in m_state and reach the engine through
// m_audio. SetUp writes tone.wav with 4800 frames at 48000 Hz in two channels; the sound test
// reads these numbers back from the script.
class AudioScriptApiTest : public AudioSystemTest {
protected:
  void SetUp() override {
    AudioSystemTest::SetUp();
    files.sox("tone.wav", 48000, 2, "-b 16", 4800);
    startWith(makeNullBackend());
  }
  // Sets the global `name` to the script value of `value`.
  void setGlobal(const char* name, const Any& value) {
    // anyToRef leaves the value on top of the Lua stack and lua_setglobal pops it, so the stack
    // ends as it began. A failing ASSERT returns from this helper only: the global stays unset and
    // the calling test goes on.
    lua_State* L = m_state->L();
    ASSERT_EQ(script::anyToRef(L, value), script::LuaErrorCode::kOk);
    lua_setglobal(L, name);
  }
  std::size_t alive() {
    // The count lives in the implementation, so the cast needs an engine that exists and is a
    // MiniAudioEngine. The lock is held until the count has been read.
    auto& engine = static_cast<MiniAudioEngine&>(*m_audio->getEngine());
    std::scoped_lock guard(engine.pimpl().lock);
    return engine.pimpl().registry.alive();
  }
  void expect(const std::vector<script::test::ChunkCase>& cases) { script::test::expectChunks(m_state->L(), cases); }
};

TEST_F(AudioScriptApiTest, PeakDataObjectsReadTheirCopy) {
  // Five values over two channels make two whole peaks, as 5 / 2 is 2 in integers, and 2 peaks of
  // 512 frames give a frameCount of 1024. The fifth value does not count.
  AudioFilePeakData peaks;
  peaks.channelCount = 2;
  peaks.framesPerValue = 512;
  peaks.forceCompression = true;
  peaks.values = {1, 2, 3, 4, 5};
  setGlobal("p", Any(peaks));
  // The change comes after p was made and p still answers 512. With 0 frames per value q reports
  // no peaks and is empty, although its five values are still there.
  peaks.framesPerValue = 0;
  setGlobal("q", Any(peaks));
  // The constructor accepts arguments and ignores them: the third chunk gets a default record and
  // no error.
  expect({
      {"return p.channelCount .. ' ' .. p.framesPerValue .. ' ' .. tostring(p.forceCompression) .. ' ' .. "
       "p.peakCount .. ' ' .. p.frameCount .. ' ' .. tostring(p.empty)",
       "2 512 true 2 1024 false"},
      {"return q.peakCount .. ' ' .. tostring(q.empty)", "0 true"},
      {"local e = AudioFilePeakData(1, 'x', {}) return e.channelCount .. e.framesPerValue .. e.peakCount .. "
       "e.frameCount .. tostring(e.empty) .. tostring(e.forceCompression)",
       "0000truefalse"},
      raises("p.channelCount = 3", "'channelCount' is read-only"),
  });
  // Back from the script, the object is the record it was made from.
  lua_State* L = m_state->L();
  // The Any is read after lua_pop has taken the object off the stack. It must still hold five
  // values: the odd one that peakCount leaves out is not lost on the way through the script.
  lua_getglobal(L, "p");
  const script::LuaResult<Any> back = script::readAny(L, -1);
  lua_pop(L, 1);
  ASSERT_TRUE(back);
  const AudioFilePeakData* read = back->tryGet<AudioFilePeakData>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->values.size(), 5u);
  EXPECT_EQ(read->framesPerValue, 512u);
}

TEST_F(AudioScriptApiTest, SoundObjectsControlTheirSound) {
  // The sound is ready at once with kLoad, so all 4800 frames are available. Seeks below zero land
  // on 0 and fractions are cut, 12.9 to 12. Gain and pan are not clamped (5 and -3 stay), and a
  // gain of 0.1 comes back as the nearest 32-bit float widened to a double.
  Result<Sound> sound = m_audio->getEngine()->createSound(path("tone.wav"), SoundLoadStrategy::kLoad);
  ASSERT_TRUE(sound.hasValue()) << sound.error().message();
  setGlobal("s", Any(*sound));
  // The device is not started: seeks stay pending and no block is mixed.
  expect({
      {"return tostring(s.ok) .. ' ' .. tostring(s.ready) .. ' ' .. tostring(s.loading) .. ' ' .. tostring(s.atEnd) "
       ".. ' ' .. tostring(s.playing)",
       "true true false false false"},
      {"return s.sampleRate .. ' ' .. s.channelCount .. ' ' .. s.totalFrameCount .. ' ' .. s.availableFrameCount",
       "48000 2 4800 4800"},
      {"s:seek(-5) return s.position", "0"},
      {"s:seek(12.9) return s.position", "12"},
      {"s.position = 100 return s.position", "100"},
      {"s:seek(500) return s.position", "500"},
      {"s.gain = 5 return s.gain", "5.0"},
      {"s.gain = 0.1 return string.format('%.17g', s.gain)", "0.10000000149011612"},
      {"s.pitch = 2 s.pan = -3 return s.pitch .. ' ' .. s.pan", "2.0 -3.0"},
      {"local r = s:start() local t = s:stop() return tostring(next(r)) .. ' ' .. tostring(next(t)) .. ' ' .. "
       "tostring(s.playing)",
       "nil nil false"},
      raises("s.playing = true", "'playing' is read-only"),
      raises("s:seek('x')", "Error decoding argument #2"),
      {"return tostring(tostring(s):match('^Sound: 0x%x+$') ~= nil)", "true"},
      {"return tostring(s.nothing)", "nil"},
  });
}

TEST_F(AudioScriptApiTest, AGoneSoundAnswersWithoutRaising) {
  // A default Sound leads to no engine entry. start and stop report that in the error field of the
  // table they return, reads give nil or zero, and writes are dropped.
  setGlobal("g", Any(Sound{}));
  expect({
      {"return g:start().error .. ' ' .. g:stop().error", "Sound not available Sound not available"},
      {"return tostring(g.totalFrameCount) .. ' ' .. g.gain .. ' ' .. g.position .. ' ' .. tostring(g.ok)",
       "nil 0.0 0 false"},
      {"g:seek(10) g.gain = 3 return g.gain", "0.0"},
  });
}

// A FLAC whose stream info claims 2^31 frames reads that length: Lua integers have 64 bits.
TEST_F(AudioScriptApiTest, LongSoundsReadTheirFullLength) {
  // The file really holds 48000 frames; only its header claims 2147483648, one more than a signed
  // 32-bit integer can hold. The sound is opened as a stream and the claimed length is what the
  // script reads.
  files.sox("second.flac", 48000, 1, "-b 16", 48000);
  files.write("long.flac", testing::flacClaimingFrames(files.read("second.flac"), 1ULL << 31));
  Result<Sound> sound = m_audio->getEngine()->createSound(path("long.flac"), SoundLoadStrategy::kStream);
  ASSERT_TRUE(sound.hasValue()) << sound.error().message();
  setGlobal("s", Any(*sound));
  expect({{"return s.totalFrameCount", "2147483648"}});
}

TEST_F(AudioScriptApiTest, BindingTwiceKeepsOneClassEachAndActionStatesHaveNone) {
  // The classes are already in this state from its creation, so this call is the second binding.
  bindScriptApi(*m_state);
  const std::vector<script::RegisteredClass> classes = script::registeredClasses(m_state->L());
  for (const char* name : {"Sound", "AudioFilePeakData"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count_if(classes.begin(), classes.end(), [&](const auto& c) { return c.name == name; }), 1);
  }
  expect({{"return AudioFilePeakData().peakCount .. type(audio) .. tostring(next(audio))", "0tablenil"}});

  // The action state and the context are declared before the script state that is bound to them,
  // so they outlive it.
  fyrne::detail::ActionState state;
  state.runner = &host().runner();
  Storage& storage = host().system().storage();
  ActionContext context(&state, &storage, &storage, EntityId{0}, nullptr);
  std::unique_ptr<script::ScriptState> plain = script::bindPlainScriptState(context, m_logger);
  EXPECT_EQ(run(*plain, "return type(Sound) .. ' ' .. type(AudioFilePeakData)"), "nil nil");
}

// The preview as the asset browser's player runs it.
TEST_F(AudioScriptApiTest, APreviewPlaysFromAScript) {
  net::test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  // The fetch goes over HTTPS, so the test server's CA file has to be named before the action
  // runs.
  environment.set("SSL_CERT_FILE", nginx.caFile().string());
  files.sox("preview.wav", 48000, 2, "-b 16", 48000 * 3);
  std::filesystem::copy_file(files.native("preview.wav"), nginx.servedFile("preview.wav"));
  // Without a running device no block would be mixed and the position would stay where it is.
  ASSERT_TRUE(m_audio->getBackend()->start());

  // The listener may run several times, so it starts the sound only when the handle is finished
  // and no sound has been kept yet. Both h and sound are globals and stay alive between the script
  // calls below.
  ASSERT_EQ(script("local act = Audio.Actions.CreateSound:new() act.path = Path('" + nginx.url("/files/preview.wav") +
                   "') act.loadStrategy = Audio.SoundLoadStrategy.kStream "
                   "h = fyrne.actionRunner:runAsync(act).value "
                   "h:addChangeListener(function() "
                   "  if h.isFinished and sound == nil then sound = h.result.value sound:start() end "
                   "end)"),
            "nil");
  ASSERT_TRUE(host().tickUntil([&] { return script("return tostring(sound ~= nil and sound.position > 0)") == "true"; }));
  const std::string first = script("return sound.position");
  ASSERT_TRUE(host().tickUntil([&] { return script("return sound.position") != first; }));
  EXPECT_EQ(script("return tostring(sound.playing)"), "true");

  // Both globals go, as the finished handle also holds the sound in its result. The second
  // collection frees what the first one only finalized.
  ASSERT_EQ(script("sound = nil h = nil collectgarbage() collectgarbage()"), "nil");
  // The entry leaves the registry during a later tick and not when the last handle goes, hence the
  // wait.
  EXPECT_TRUE(host().tickUntil([&] { return alive() == 0; }));
  m_audio->getBackend()->release();
}

}  // namespace
}  // namespace fyrne::audio::test
