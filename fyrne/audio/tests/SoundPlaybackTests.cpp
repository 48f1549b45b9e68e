#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <atomic>
#include <mutex>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "fyrne/audio/MiniAudioBackend.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"
#include "support/NginxServer.h"
#include "support/SoundEngineFixture.h"
#include "support/TimeScale.h"

namespace fyrne::audio::test {
namespace {

using namespace std::chrono_literals;

constexpr std::array<std::string_view, 1> kNullBackend{"Null"};

bool waitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(20s);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// An engine over the real back end on miniaudio's null device, which asks for blocks on a timer.
class NullDevicePlaybackTest : public ::testing::Test {
protected:
  void SetUp() override {
    backend = MiniAudioBackend::create(kNullBackend);
    ASSERT_NE(backend, nullptr);
    for (const AudioDeviceDetails& device : backend->getDevices(AudioDeviceType::kAudioOutput)) {
      if (device.isDefault) {
        ASSERT_TRUE(backend->setDevice(AudioDeviceType::kAudioOutput, device));
      }
    }
    auto mounts = std::make_shared<vfs::VirtualFileSystem>();
    mounts->mount(vfs::NativeFileSystem::instance());
    mounts->mount(net::HttpFileSystem::create());
    engine = std::make_unique<MiniAudioEngine>(SystemContext{}, backend.get(), mounts);
    ASSERT_TRUE(backend->start());
    ASSERT_TRUE(engine->isActive());
  }
  void TearDown() override {
    engine.reset();
    if (backend != nullptr) {
      backend->release();
    }
  }
  Path path(std::string_view name) const { return files.folder().path(name); }

  testing::AudioFileMaker files;
  std::unique_ptr<MiniAudioBackend> backend;
  std::unique_ptr<MiniAudioEngine> engine;
};

TEST_F(NullDevicePlaybackTest, OpusFlacAndMp3FilesPlayToTheirEnd) {
  files.sox("tone.wav", 48000, 2, "-b 16", 96000);
  files.opus("tone.wav", "tone.opus");
  files.sox("tone.flac", 44100, 1, "-b 16", 44100);
  files.sox("tone.mp3", 44100, 2, "", 22050);
  for (const char* name : {"tone.opus", "tone.flac", "tone.mp3"}) {
    SCOPED_TRACE(name);
    Result<Sound> loaded = engine->createSound(path(name), SoundLoadStrategy::kStream);
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
    Sound sound = *loaded;
    ASSERT_TRUE(sound.start());
    ASSERT_TRUE(waitUntil([&] { return sound.position() > 0; }));
    const unsigned long long early = sound.position();
    ASSERT_TRUE(waitUntil([&] { return sound.position() > early; }));
    ASSERT_TRUE(waitUntil([&] { return !sound.playing(); }));
    EXPECT_TRUE(sound.atEnd());
    ASSERT_TRUE(sound.totalFrameCount().has_value());
    EXPECT_EQ(sound.position(), *sound.totalFrameCount());
  }
}

// 2 000 sounds created on a worker and dropped on the main thread while the device renders.
TEST_F(NullDevicePlaybackTest, SoundsMadeOnAWorkerAndDroppedHereLeaveNothingBehind) {
  files.sox("click.wav", 48000, 1, "-b 16", 256);
  const Path click = path("click.wav");
  std::mutex mutex;
  std::vector<Sound> made;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    for (int k = 0; k < 2000; ++k) {
      Result<Sound> sound = engine->createSound(click, SoundLoadStrategy::kLoad);
      // Instances come free at the device's next block; the worker outruns it at times.
      while (!sound && sound.error().message() == "Sound pool exhausted") {
        std::this_thread::sleep_for(1ms);
        sound = engine->createSound(click, SoundLoadStrategy::kLoad);
      }
      if (!sound) {
        ADD_FAILURE() << sound.error().message();
        break;
      }
      (void)sound->start();
      std::scoped_lock guard(mutex);
      made.push_back(std::move(*sound));
    }
    finished = true;
  });
  for (bool last = false; !last;) {
    last = finished.load();
    std::vector<Sound> dropping;
    {
      std::scoped_lock guard(mutex);
      dropping.swap(made);
    }
    dropping.clear();
    engine->update();
    std::this_thread::sleep_for(1ms);
  }
  worker.join();
  // Every instance is freed within a device block; the next update destroys the sounds.
  ASSERT_TRUE(waitUntil([&] {
    engine->update();
    std::scoped_lock guard(engine->pimpl().lock);
    return engine->pimpl().registry.alive() == 0;
  }));
}

}  // namespace
}  // namespace fyrne::audio::test

namespace fyrne::audio::test {
namespace {

// A source loaded in the background from nginx's slow path (2 MiB per second): a read whose wait
// callback answers false while the data is still arriving stops with kLoading; one that waits
// gets the frames.
TEST_F(NullDevicePlaybackTest, AReadStopsWhileAnHttpsLoadIsStillRunning) {
  net::test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  environment.set("SSL_CERT_FILE", nginx.caFile().string());
  files.sox("long.wav", 48000, 2, "-b 16", 48000 * 20);  // 3.7 MiB
  std::filesystem::copy_file(files.native("long.wav"), nginx.servedFile("long.wav"));

  Result<SoundSource> loaded = engine->createSoundSource(Path(nginx.url("/slow/long.wav")), SoundLoadStrategy::kLoadDecodedAsync);
  ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
  SoundSource source = std::move(*loaded);
  std::vector<float> frames(2 * 256);
  int asked = 0;
  const SoundSource::ReadResult stopped = source.read({frames.data(), 2, 2, 256}, [&](std::uint32_t) {
    ++asked;
    return false;
  });
  EXPECT_EQ(stopped.status, SoundSource::ReadStatus::kLoading);
  EXPECT_EQ(stopped.framesRead, 0u);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(source.read({frames.data(), 2, 2, 256}).status, SoundSource::ReadStatus::kLoading);

  const SoundSource::ReadResult waited = source.read({frames.data(), 2, 2, 256}, [](std::uint32_t) {
    std::this_thread::sleep_for(1ms);
    return true;
  });
  EXPECT_EQ(waited.status, SoundSource::ReadStatus::kReady);
  EXPECT_EQ(waited.framesRead, 256u);
}

// A streamed HTTPS sound renders silence while its first pages are still arriving over the slow
// path, and plays once they are there.
TEST_F(NullDevicePlaybackTest, AStreamedHttpsSoundPlaysOnceItsDataArrives) {
  net::test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  environment.set("SSL_CERT_FILE", nginx.caFile().string());
  files.sox("tone.wav", 48000, 2, "-b 16", 48000 * 3);
  std::filesystem::copy_file(files.native("tone.wav"), nginx.servedFile("tone.wav"));

  Result<Sound> loaded = engine->createSound(Path(nginx.url("/slow/tone.wav")), SoundLoadStrategy::kStream);
  ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
  Sound sound = std::move(*loaded);
  EXPECT_TRUE(sound.ok());
  ASSERT_TRUE(sound.start());
  ASSERT_TRUE(waitUntil([&] { return sound.position() > 48000; }));
  EXPECT_TRUE(sound.playing());
}

// Sounds read over HTTP from an answer with a length and from a chunked answer without one. An
// Ogg Opus stream without a length opens to be read forward and plays to its end with an unknown
// length, whichever stream strategy asked for it; a WAV stream knows its length from its header.
// Each plays again from its start after its end.
TEST_F(NullDevicePlaybackTest, HttpStreamsWithAndWithoutALengthPlayForwardToTheirEnd) {
  net::test::LoopbackHttpServer server;
  files.sox("tone.wav", 48000, 2, "-b 16", 24000);
  files.opus("tone.wav", "tone.opus");
  const auto address = [&](const char* name, bool chunked) {
    return Path(server.url(std::string(chunked ? "/file/chunked" : "/file/sized") + files.native(name)));
  };
  struct Case {
    const char* name;
    bool chunked;
    SoundLoadStrategy strategy;
    std::optional<unsigned long long> frames;  // the length the sound reports
  };
  const Case cases[] = {
      {"tone.opus", false, SoundLoadStrategy::kStream, 24000},
      {"tone.opus", true, SoundLoadStrategy::kStream, std::nullopt},
      {"tone.opus", true, SoundLoadStrategy::kStreamUnknownSize, std::nullopt},
      {"tone.opus", true, SoundLoadStrategy::kAuto, std::nullopt},
      {"tone.wav", true, SoundLoadStrategy::kStream, 24000},
      {"tone.wav", true, SoundLoadStrategy::kStreamUnknownSize, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.chunked ? " chunked" : " with a length") + ", strategy " +
                 std::to_string(static_cast<int>(c.strategy)));
    Result<Sound> loaded = engine->createSound(address(c.name, c.chunked), c.strategy);
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
    Sound sound = std::move(*loaded);
    EXPECT_TRUE(sound.ok());
    EXPECT_EQ(sound.totalFrameCount(), c.frames);
    EXPECT_EQ(sound.sampleRate(), 48000u);
    EXPECT_EQ(sound.channelCount(), 2u);
    ASSERT_TRUE(sound.start());
    ASSERT_TRUE(waitUntil([&] { return sound.position() > 4800; }));
    ASSERT_TRUE(waitUntil([&] { return !sound.playing(); }));
    EXPECT_TRUE(sound.atEnd());
    EXPECT_EQ(sound.position(), 24000u) << "every frame played";

    // Played again from the start, as the asset player does after the end.
    ASSERT_TRUE(sound.seek(0));
    ASSERT_TRUE(sound.start());
    ASSERT_TRUE(waitUntil([&] { return sound.position() > 4800 && sound.position() < 24000; })) << "the sound did not start again";
    ASSERT_TRUE(waitUntil([&] { return !sound.playing(); }));
    EXPECT_EQ(sound.position(), 24000u) << "every frame played again";
  }
}

// A remote sound that does not open says why: a server out of reach or an error page adds the
// transfer's failure to the error; a file that arrives but is no sound stays an invalid file.
TEST_F(NullDevicePlaybackTest, ARemoteSoundThatDoesNotOpenSaysWhetherItArrived) {
  net::test::LoopbackHttpServer server;
  std::ofstream(files.native("noise.opus"), std::ios::binary) << std::string(8192, 'x');
  struct Case {
    std::string url;
    std::string message;  // the error's text, up to the stream's own suffix
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/tone.opus", "Invalid file: HTTP stream read failed: Couldn't connect to server"},
      {server.url("/status/404?body=gone"), "Invalid file: HTTP stream read failed: HTTP 404"},
      {server.url("/file/sized" + files.native("noise.opus")), "Invalid file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const Result<Sound> loaded = engine->createSound(Path(c.url), SoundLoadStrategy::kStream);
    ASSERT_FALSE(loaded.hasValue());
    const std::string message(loaded.error().message());
    EXPECT_EQ(message.substr(0, message.find(": iostream error")), c.message);
  }
}

}  // namespace
}  // namespace fyrne::audio::test
