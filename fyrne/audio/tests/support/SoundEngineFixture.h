/*
 * Builds a sound engine for each test on a back end that renders only when asked, so a test
 * decides when audio blocks are processed. A test writes audio files into the fixture's folder,
 * loads them by name through the engine, and can then inspect the engine's registry or watch a
 * sound's control block. The engine uses the fixture's back end by address, so the back end has to
 * outlive it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/audio/MiniAudioEnginePimpl.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "AudioFileMaker.h"
#include "TestAudioBackend.h"

namespace fyrne::audio::test {

// Keeps a sound's control block readable after its handles are gone.
class BlockWatch {
public:
  // The handle must have a block, as it is dereferenced unchecked. The reference taken here is
  // given back in the destructor, so copying is deleted: a copy would release it twice.
  explicit BlockWatch(const detail::RefCountedHandle& handle) : m_block(handle.block()) { m_block->retain(); }
  BlockWatch(const BlockWatch&) = delete;
  BlockWatch& operator=(const BlockWatch&) = delete;
  ~BlockWatch() { m_block->release(); }
  int handles() const { return m_block->handles.load(); }
  bool gone() const { return m_block->gone.load(); }

private:
  detail::ControlBlock* m_block;
};

// An engine over the native file system and the test back end, with audio files made by sox in
// a temporary folder.
class SoundEngineTest : public ::testing::Test {
protected:
  void SetUp() override { engine = std::make_unique<MiniAudioEngine>(SystemContext{}, &backend, vfs::NativeFileSystem::instance()); }
  void TearDown() override { engine.reset(); }

  Path path(std::string_view name) const { return files.folder().path(name); }
  // Takes no lock itself; alive() shows the engine lock held around a registry read.
  detail::AudioRegistry& registry() { return engine->pimpl().registry; }
  std::size_t alive() {
    std::scoped_lock guard(engine->pimpl().lock);
    return registry().alive();
  }

  Sound load(std::string_view name, SoundLoadStrategy strategy = SoundLoadStrategy::kLoad) {
    Result<Sound> sound = engine->createSound(path(name), strategy);
    // A failed load is recorded without ending the test, and the caller gets a default-constructed
    // Sound. The error is read only on failure, since the streamed message is evaluated only then.
    EXPECT_TRUE(sound.hasValue()) << name << ": " << sound.error().message();
    return sound ? *sound : Sound{};
  }
  SoundSource loadSource(std::string_view name, SoundLoadStrategy strategy = SoundLoadStrategy::kLoad) {
    Result<SoundSource> source = engine->createSoundSource(path(name), strategy);
    EXPECT_TRUE(source.hasValue()) << name << ": " << source.error().message();
    return source ? *source : SoundSource{};
  }

  void writeFloatWav(std::string_view name, std::uint32_t rate, std::uint16_t channels, const std::vector<float>& samples) const {
    files.writeFloatWav(name, rate, channels, samples);
  }
  // A constant signal.
  void writeConstant(std::string_view name, std::uint32_t rate, std::uint16_t channels, std::size_t frames, float value) const {
    // One value per channel and frame: 100 stereo frames need 200 samples.
    writeFloatWav(name, rate, channels, std::vector<float>(frames * channels, value));
  }

  testing::AudioFileMaker files;
  // Declared before the engine so that it is destroyed after it, even if TearDown() has not reset
  // the engine.
  TestAudioBackend backend;
  std::unique_ptr<MiniAudioEngine> engine;
};

}  // namespace fyrne::audio::test
