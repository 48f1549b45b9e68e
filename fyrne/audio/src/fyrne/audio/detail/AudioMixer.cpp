/*
 * Starts sounds in pool slots and mixes them into the device's blocks. play() claims a slot under
 * the spin flag and then prepares the instance for the current format. render() works in a fixed
 * order: it clears the block, marks the instances whose sound has no other holder, mixes the rest
 * piece by piece, and only then frees the marked ones under the same flag. Until setOutputFormat()
 * has sized the mix buffer, blocks come out silent.
 */
#include "fyrne/audio/detail/AudioMixer.h"

#include <algorithm>

#include <spdlog/logger.h>

#include "fyrne/Assert.h"
#include "fyrne/audio/detail/ControlBlock.h"

namespace fyrne::audio::detail {

AudioMixer::AudioMixer(std::shared_ptr<spdlog::logger> logger) : m_logger(std::move(logger)) {}

AudioMixer::~AudioMixer() {
  // Visits free slots too, so SoundInstance::release() has to accept an instance that holds no
  // sound.
  for (std::uint32_t slot = 0; slot < kInstanceCount; ++slot) {
    m_pool[slot].release();
  }
}

// Busy-waits; the acquire pairs with the release in unlockPool(), so each holder sees the pool
// changes of the one before.
void AudioMixer::lockPool() noexcept {
  while (m_poolFlag.test_and_set(std::memory_order_acquire)) {
  }
}

void AudioMixer::unlockPool() noexcept { m_poolFlag.clear(std::memory_order_release); }

Result<Nothing> AudioMixer::play(RefCountedHandle handle, SoundData& sound) {
  lockPool();
  // The instance is complete before the device thread can count it.
  const std::optional<std::uint32_t> slot =
      m_pool.allocate([&](SoundInstance& instance, std::uint32_t at) { instance.construct(std::move(handle), sound, at + 1); });
  unlockPool();
  if (!slot) {
    handle.reset();
    return Error("Sound pool exhausted");
  }
  // Ids are the slot plus 1: slot 0 gets id 1, and render() subtracts 1 again to find the slot.
  sound.instanceId = *slot + 1;
  prepareInstance(m_pool[*slot]);
  return Nothing{};
}

void AudioMixer::prepareInstance(SoundInstance& instance) {
  if (auto prepared = instance.prepare(m_sampleRate, m_channelCount); !prepared) {
    m_logger->warn("Failed to prepare sound instance {}: {}", instance.poolId(), prepared.error().message());
  }
}

void AudioMixer::setOutputFormat(std::uint32_t sampleRate, std::uint32_t channelCount, std::uint32_t bufferFrames) {
  m_sampleRate = sampleRate;
  m_channelCount = channelCount;
  // With 2 channels and 480 buffer frames, m_scratch gets 1024 floats and m_mix 960.
  m_scratch.assign(static_cast<std::size_t>(channelCount) * kScratchFrames, 0.0f);
  m_mix.assign(static_cast<std::size_t>(channelCount) * bufferFrames, 0.0f);
  m_mixFrames = bufferFrames;
  const std::uint32_t count = m_pool.size();
  for (std::uint32_t p = 0; p < count; ++p) {
    prepareInstance(m_pool[m_pool.slotAt(p)]);
  }
  // The next block takes its master gain at once instead of gliding from the old one.
  m_masterRamp.reset();
}

void AudioMixer::render(AudioBufferView<float> output, float masterGain) noexcept {
  const std::uint32_t count = m_pool.size();
  for (std::uint32_t f = 0; f < output.frameCount; ++f) {
    // renderPiece() adds to the output, so it must start at zero.
    std::fill_n(output.data + static_cast<std::size_t>(f) * output.stride, output.channelCount, 0.0f);
  }
  // Instances whose sound nobody else holds are listed for release and not rendered.
  for (std::uint32_t p = 0; p < count; ++p) {
    SoundInstance& instance = m_pool[m_pool.slotAt(p)];
    FYRNE_ASSERT(instance.allocated(), "an instance below the pool's count is free");
    // A count of 1 is the instance's own handle. The acquire pairs with the decrement in
    // RefCountedHandle::reset().
    if (!instance.releasePending && instance.handle().block()->handles.load(std::memory_order_acquire) == 1) {
      FYRNE_ASSERT(m_releaseCount < kInstanceCount, "the release list is full");
      instance.releasePending = true;
      m_releaseList[m_releaseCount++] = instance.poolId();
    }
  }
  // A mix buffer of 0 frames would make every piece empty and the loop endless. With 480 mix
  // frames, a block of 1000 is rendered as 480, 480 and 40.
  if (m_mixFrames != 0 && output.channelCount == m_channelCount) {
    for (std::uint32_t done = 0; done < output.frameCount;) {
      const std::uint32_t piece = std::min(output.frameCount - done, m_mixFrames);
      renderPiece({output.data + static_cast<std::size_t>(done) * output.stride, output.stride, output.channelCount, piece}, count,
                  masterGain);
      done += piece;
    }
  }
  // Freeing waits until the walks over slotAt() are over, and a block with nothing to free never
  // takes the flag.
  if (m_releaseCount > 0) {
    lockPool();
    for (std::uint32_t k = 0; k < m_releaseCount; ++k) {
      const std::uint32_t id = m_releaseList[k];
      FYRNE_ASSERT(id >= 1 && id <= kInstanceCount, "a pool id out of range");
      SoundInstance& instance = m_pool[id - 1];
      FYRNE_ASSERT(m_pool.inUse(id - 1) && instance.poolId() == id, "data->poolId() == id");
      m_pool.release(id - 1);
      instance.release();
    }
    unlockPool();
    m_releaseCount = 0;
  }
}

void AudioMixer::renderPiece(AudioBufferView<float> output, std::uint32_t count, float masterGain) noexcept {
  const std::uint32_t channels = m_channelCount;
  const AudioBufferView<float> target{m_mix.data(), channels, channels, output.frameCount};
  const AudioBufferView<float> scratch{m_scratch.data(), channels, channels, kScratchFrames};
  for (std::uint32_t p = 0; p < count; ++p) {
    SoundInstance& instance = m_pool[m_pool.slotAt(p)];
    if (instance.releasePending) {
      continue;
    }
    // All instances share m_mix, so each one's samples are added to the output before the next
    // renders.
    instance.render(target, scratch, m_sampleRate);
    for (std::uint32_t f = 0; f < output.frameCount; ++f) {
      float* out = output.data + static_cast<std::size_t>(f) * output.stride;
      const float* in = target.data + static_cast<std::size_t>(f) * channels;
      for (std::uint32_t c = 0; c < channels; ++c) {
        out[c] += in[c];
      }
    }
  }
  // The gain comes before the clamp: two samples of 0.8 at gain 0.5 give 0.8, not 0.5. In a block
  // of several pieces, a changed gain glides across the first only.
  m_masterRamp.apply(output, masterGain);
  for (std::uint32_t f = 0; f < output.frameCount; ++f) {
    float* out = output.data + static_cast<std::size_t>(f) * output.stride;
    for (std::uint32_t c = 0; c < channels; ++c) {
      out[c] = std::clamp(out[c], -1.0f, 1.0f);
    }
  }
}

}  // namespace fyrne::audio::detail
