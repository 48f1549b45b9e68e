#pragma once

#include <cstdint>
#include <vector>

#include <miniaudio.h>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioBufferView.h"
#include "fyrne/audio/detail/RefCountedHandle.h"
#include "fyrne/audio/detail/GainRamp.h"
#include "fyrne/audio/detail/SincResampler.h"
#include "fyrne/audio/detail/SoundData.h"

namespace fyrne::audio::detail {

// One sound playing through the mixer: decodes its sound's data block by block, converts the
// channels to the device's, resamples to the device's rate (times the pitch) and applies the
// gain. Lives in the mixer's pool; only prepare() allocates (the decode buffer, the converter's
// weights and the resampler's buffers), never render().
class SoundInstance {
public:
  static constexpr std::uint32_t kDecodeSamples = 8192;
  static constexpr std::uint32_t kMaxReadFrames = 512;

  SoundInstance() = default;
  SoundInstance(const SoundInstance&) = delete;
  SoundInstance& operator=(const SoundInstance&) = delete;
  ~SoundInstance();

  // Takes over the handle and plays `sound` (whose channel count is not 0) from now on.
  void construct(RefCountedHandle handle, SoundData& sound, std::uint32_t poolId);
  // Makes the converter and the resampler's buffers for the device's format.
  Result<Nothing> prepare(std::uint32_t sampleRate, std::uint32_t channelCount);
  // Drops the handle and the converter; the instance is free again.
  void release();
  // Discards decoded frames and resampler state; the next block applies its gain without a ramp.
  void reset() noexcept;

  // Fills `target` (the device's channels) with the next frames of the sound; `scratch` holds
  // at least kMaxReadFrames device frames.
  void render(AudioBufferView<float> target, AudioBufferView<float> scratch, std::uint32_t sampleRate) noexcept;

  std::uint32_t poolId() const noexcept { return m_poolId; }
  bool allocated() const noexcept { return m_poolId != 0; }
  // Frames per read from the data source: min(8192 / channels, 512).
  std::uint32_t decodeFrames() const noexcept { return m_decodeFrames; }
  const RefCountedHandle& handle() const noexcept { return m_handle; }

  // Set by the mixer while the instance waits in its release list.
  bool releasePending = false;

private:
  void uninitConverter() noexcept;

  std::uint32_t m_poolId = 0;
  SoundData* m_sound = nullptr;
  // kDecodeSamples floats, made by the first prepare(): the mixer's pool holds 512 instances,
  // and buffers inside them would make the engine's start write 16 MiB.
  std::vector<float> m_decodeStorage;
  std::uint32_t m_decodeChannels = 0;
  std::uint32_t m_decodeFrames = 0;
  // Decoded frames not yet consumed: [m_pendingStart, m_pendingStart + m_pendingCount).
  std::uint32_t m_pendingStart = 0;
  std::uint32_t m_pendingCount = 0;
  std::uint32_t m_converterIn = 0;
  std::uint32_t m_converterOut = 0;
  bool m_converterReady = false;
  ma_channel_converter m_converter{};
  SincResampler m_resampler;
  GainRamp m_ramp;
  RefCountedHandle m_handle;
};

}  // namespace fyrne::audio::detail
