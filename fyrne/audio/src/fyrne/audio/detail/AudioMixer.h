#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioBufferView.h"
#include "fyrne/audio/detail/GainRamp.h"
#include "fyrne/audio/detail/RefCountedHandle.h"
#include "fyrne/audio/detail/SoundData.h"
#include "fyrne/audio/detail/SoundInstance.h"
#include "fyrne/detail/SlotPool.h"

namespace spdlog {
class logger;
}

namespace fyrne::audio::detail {

// Mixes the playing sounds into the device's blocks: a pool of 512 instances, each playing one
// sound for the sound's whole life, summed, scaled by the master gain and clamped to -1 .. 1.
// An instance whose sound is held by nobody else is freed at the end of the block.
//
// Threads: render() runs on the device thread and allocates nothing; play() runs inside the
// engine lock on the thread that creates the sound; setOutputFormat() runs while the device is
// initialised but not started. The pool's spin flag serialises allocation and release only.
class AudioMixer {
public:
  static constexpr std::uint32_t kInstanceCount = 512;
  static constexpr std::uint32_t kScratchFrames = 512;

  explicit AudioMixer(std::shared_ptr<spdlog::logger> logger);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer();

  // Starts an instance for the sound, taking over the handle; "Sound pool exhausted" (the handle
  // dropped) when all instances are in use. A failed preparation is logged and still plays
  // (silently).
  Result<Nothing> play(RefCountedHandle handle, SoundData& sound);
  // Adopts the device's format, sizes the buffers and prepares every instance in use.
  void setOutputFormat(std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bufferFrames);
  // Fills the block. A block longer than the mix buffer is rendered in pieces.
  void render(AudioBufferView<float> output, float masterGain) noexcept;

  std::uint32_t instancesInUse() const noexcept { return m_pool.size(); }
  std::uint32_t mixFrames() const noexcept { return m_mixFrames; }
  const fyrne::detail::SlotPool<SoundInstance, kInstanceCount>& pool() const noexcept { return m_pool; }

private:
  void prepareInstance(SoundInstance& instance);
  void renderPiece(AudioBufferView<float> output, std::uint32_t count, float masterGain) noexcept;
  void lockPool() noexcept;
  void unlockPool() noexcept;

  std::vector<float> m_mix;
  std::uint32_t m_mixFrames = 0;
  std::uint32_t m_sampleRate = 0;
  std::uint32_t m_channelCount = 0;
  std::vector<float> m_scratch;
  GainRamp m_masterRamp;
  fyrne::detail::SlotPool<SoundInstance, kInstanceCount> m_pool;
  std::array<std::uint32_t, kInstanceCount> m_releaseList{};
  std::uint32_t m_releaseCount = 0;
  std::atomic_flag m_poolFlag;
  std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace fyrne::audio::detail
