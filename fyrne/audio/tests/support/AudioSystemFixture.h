#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/MiniAudioBackend.h"
#include "fyrne/net/HttpFileSystem.h"
#include "AudioFileMaker.h"
#include "support/ScriptFixture.h"

namespace fyrne::audio::test {

// A back end without a device whose status and failures a test sets, and which writes to a
// shared log what matters to the module's life: the last listener and processor installed
// (empty ones included) and its own destruction.
class FakeAudioBackend final : public AudioBackend {
public:
  using Log = std::shared_ptr<std::vector<std::string>>;

  explicit FakeAudioBackend(Log log = std::make_shared<std::vector<std::string>>()) : m_log(std::move(log)) {}
  ~FakeAudioBackend() override { m_log->push_back("destroyed"); }

  AudioBackendStatus status = AudioBackendStatus::kUninitialized;
  AudioBackendConfig config = AudioBackendConfig::defaultConfig();
  std::optional<std::string> applyError;
  std::optional<std::string> startError;
  int starts = 0;

  const Log& log() const { return m_log; }

  std::string_view getName() const override { return "Fake"; }
  AudioBackendStatus getStatus() const override { return status; }
  AudioBackendConfig getConfig() const override { return config; }
  Result<Nothing> applyConfig(const AudioBackendConfig& wanted) override {
    if (applyError) {
      return Error(*applyError);
    }
    config = wanted;
    return Nothing{};
  }
  AudioBackendConfig getActiveConfig() const override { return {}; }
  Array<AudioDeviceDetails> getDevices(AudioDeviceType) const override { return {}; }
  std::optional<AudioDeviceDetails> getDevice(AudioDeviceType) const override { return std::nullopt; }
  Result<Nothing> setDevice(AudioDeviceType, std::optional<AudioDeviceDetails>) override { return Nothing{}; }
  std::uint32_t getChannelCount(AudioDeviceType) const override { return 0; }
  std::uint32_t getSampleRate() const override { return 0; }
  std::uint32_t getBufferSize() const override { return 0; }
  Result<Nothing> start() override {
    ++starts;
    if (startError) {
      return Error(*startError);
    }
    status = AudioBackendStatus::kActive;
    return Nothing{};
  }
  void release() override { status = AudioBackendStatus::kUninitialized; }
  void setProcessor(Processor processor) override { m_log->push_back(processor ? "processor" : "processor:empty"); }
  void setStatusListener(StatusListener listener) override {
    m_log->push_back(listener ? "listener" : "listener:empty");
  }

private:
  Log m_log;
};

// A back end on miniaudio's null device with its default output device selected, not started.
inline std::unique_ptr<MiniAudioBackend> makeNullBackend() {
  constexpr std::array<std::string_view, 1> kNull{"Null"};
  std::unique_ptr<MiniAudioBackend> backend = MiniAudioBackend::create(kNull);
  if (backend != nullptr) {
    for (const AudioDeviceDetails& device : backend->getDevices(AudioDeviceType::kAudioOutput)) {
      if (device.isDefault) {
        static_cast<void>(backend->setDevice(AudioDeviceType::kAudioOutput, device));
      }
    }
  }
  return backend;
}

// A System with "vfs" (the native file system and HTTPS mounted), then "audio" with the back end
// a test gives, which loads "script"; audio files are made in a temporary folder.
class AudioSystemTest : public script::test::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    m_files->mount(net::HttpFileSystem::create());
  }
  void TearDown() override {
    m_state.reset();
    ScriptTest::TearDown();
  }

  AudioModule* loadAudio(std::unique_ptr<AudioBackend> backend) {
    Result<AudioModule*> loaded = host().system().loadModule<AudioModule>(std::move(backend));
    EXPECT_TRUE(loaded.hasValue()) << loaded.error().message();
    m_audio = loaded ? *loaded : nullptr;
    return m_audio;
  }
  // Loads "audio" with the back end, starts the System and binds a script state to it.
  AudioModule* startWith(std::unique_ptr<AudioBackend> backend) {
    AudioModule* module = loadAudio(std::move(backend));
    start();
    m_state = bindState();
    return module;
  }

  Path path(std::string_view name) const { return files.folder().path(name); }
  std::string script(std::string_view code) { return run(*m_state, code); }

  testing::AudioFileMaker files;
  AudioModule* m_audio = nullptr;
  std::unique_ptr<script::ScriptState> m_state;
};

}  // namespace fyrne::audio::test
