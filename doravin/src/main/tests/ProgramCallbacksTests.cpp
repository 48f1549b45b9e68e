// SDL's main callbacks of the program run by the test in its own process, so that it can look
// inside the running System between them.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <SDL3/SDL_init.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppModule.h"
#include "app/AudioController.h"
#include "app/GuiController.h"
#include "fyrne/EventListener.h"
#include "fyrne/EventManager.h"
#include "fyrne/System.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioEngine.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/gui/backend/SDLStandaloneSingletonInstance.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "main/Program.h"
#include "support/EnvironmentGuard.h"
#include "support/GpuFixture.h"
#include "support/ProgramRun.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::events::AppStartEvent;

// The flush-to-zero bit of the SSE control register MXCSR: while it is set, results too small for
// a normal float become 0.
constexpr unsigned int kFlushToZero = 0x8000;

// A short 16-bit mono WAV file of silence.
void writeWav(const fs::path& path) {
  // 4800 frames at 48000 per second last 0.1 s.
  constexpr std::uint32_t kFrames = 4800;
  constexpr std::uint32_t kRate = 48000;
  std::ofstream out(path, std::ios::binary);
  // The bytes go out in the machine's own order, which on x86 is the little-endian order WAV
  // requires.
  const auto u32 = [&out](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  const auto u16 = [&out](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 header bytes and 9600 of samples
  // give 9636, for a file of 9644 bytes.
  u32(36 + kFrames * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  // Bytes per second: 48000 frames of one 2-byte sample, so 96000. The frame size and the bits per
  // sample follow.
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(kFrames * 2);
  const std::vector<char> silence(kFrames * 2, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

TEST(ProgramCallbacksTest, TheFirstInstanceStartsTicksAndStopsThroughTheCallbacks) {
  fyrne::gfx::testing::keepVulkanDriverLoaded();
  ProgramFolders folders;
  fyrne::vfs::test::EnvironmentGuard environment;
  environment.set("LOCALAPPDATA", std::nullopt);
  for (const auto& [name, value] : folders.environment()) {
    // The program runs in this process and reads its environment, so only the variables that
    // decide its folders are replaced; others, such as the display, keep their values.
    if (name.rfind("XDG_", 0) == 0 || name.rfind("DORAVIN_", 0) == 0 || name == "HOME") {
      environment.set(name, value);
    }
  }

  // `argv` points into these strings, so they have to outlive the calls that use it; they are also
  // compared with the event's arguments later.
  std::array<std::string, 3> args{"doravin", "--a", "b"};
  std::array<char*, 3> argv{args[0].data(), args[1].data(), args[2].data()};
  void* state = nullptr;
  ASSERT_EQ(appInit(&state, 3, argv.data()), SDL_APP_CONTINUE);
  ASSERT_NE(state, nullptr);
  auto* program = static_cast<Program*>(state);
  fyrne::System& system = program->host->system();
  ASSERT_TRUE(system.wasStarted());

  // The start dispatched its StartEvent already; the program's own AppStartEvent waits.
  EXPECT_EQ(system.eventManager().queuedCount(), 1U);
  std::vector<AppStartEvent> seen;
  // Connecting only now is early enough, because the queued event isn't dispatched before the
  // first `appIterate`.
  fyrne::EventHandler<AppStartEvent> listener([&seen](const AppStartEvent& event) { seen.push_back(event); });
  system.eventManager().connect<AppStartEvent>(&listener);

  app::AppModule* appModule = *system.getModule<app::AppModule>();
  ASSERT_NE(appModule->guiController(), nullptr);
  EXPECT_TRUE(appModule->guiController()->mainWindow().alive());
  ASSERT_NE(appModule->audioController(), nullptr);
  fyrne::audio::AudioModule* audio = *system.getModule<fyrne::audio::AudioModule>();
  ASSERT_NE(audio->getBackend(), nullptr);
  EXPECT_EQ(audio->getBackend(), appModule->audioController()->backend());

  // The bit is cleared first, so finding it set afterwards shows that `appIterate` itself sets it,
  // and not just the start.
  _mm_setcsr(_mm_getcsr() & ~kFlushToZero);
  EXPECT_EQ(appIterate(state), SDL_APP_CONTINUE);
  EXPECT_NE(_mm_getcsr() & kFlushToZero, 0U);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_FALSE(seen[0].isAdditionalInstance);
  EXPECT_EQ(std::vector<std::string>(seen[0].args.begin(), seen[0].args.end()),
            std::vector<std::string>(args.begin(), args.end()));
  // A second pass leaves the count at 1: the start event is delivered once.
  EXPECT_EQ(appIterate(state), SDL_APP_CONTINUE);
  EXPECT_EQ(seen.size(), 1U);

  // A sound still held when the program stops: the device and the controllers go first, the
  // handle after them.
  const fs::path wav = folders.root() / "tone.wav";
  writeWav(wav);
  fyrne::Result<fyrne::audio::Sound> sound = audio->getEngine()->createSound(fyrne::Path(wav.string()));
  ASSERT_TRUE(sound.hasValue()) << sound.error().message();
  EXPECT_TRUE(sound->start().hasValue());
  EXPECT_EQ(appIterate(state), SDL_APP_CONTINUE);

  // `program`, `system`, `appModule` and `audio` must not be used after this call. `sound` lives
  // to the end of the test, so its destructor runs after the engine's shutdown and SDL_Quit.
  appQuit(state, SDL_APP_SUCCESS);
  SDL_Quit();
  // `find` gives an empty path when there is no such file.
  EXPECT_FALSE(folders.find("gui.fconf").empty()) << "the GUI module saved its settings at shutdown";
  EXPECT_FALSE(folders.find("tlm.bak").empty()) << "the application module saved its telemetry backup";
}

}  // namespace
}  // namespace qeth::program::testing
