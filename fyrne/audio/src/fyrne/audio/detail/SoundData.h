#pragma once

#include <atomic>
#include <cstdint>

#include <miniaudio.h>

#include "fyrne/audio/detail/SoundFormatDetails.h"

namespace fyrne::audio::detail {

// The shared record of one playable sound. The control side (handles, the mirror) writes only
// command, seekTarget, gain, pan and pitch; the mixer's play step sets instanceId; the device
// thread writes the rest. Values with one writer and a reader on another thread are relaxed
// atomics, so neither side sees a torn value.
struct SoundData {
  static constexpr std::uint32_t kNoCommand = 0;
  static constexpr std::uint32_t kStart = 1;
  static constexpr std::uint32_t kStop = 2;
  static constexpr long long kNoSeek = -1;

  // First member, so the block itself is the data source.
  ma_resource_manager_data_source dataSource{};
  SoundFormatDetails format;
  std::uint32_t instanceId = 0;
  std::atomic<bool> playing{false};
  std::atomic<bool> busy{false};
  std::atomic<bool> atEnd{false};
  float appliedGain = 1.0f;
  float appliedPan = 0.0f;
  float appliedPitch = 1.0f;
  std::atomic<unsigned long long> framePosition{0};
  std::atomic<std::uint32_t> command{kNoCommand};
  std::atomic<long long> seekTarget{kNoSeek};
  std::atomic<float> gain{1.0f};
  std::atomic<float> pan{0.0f};
  std::atomic<float> pitch{1.0f};
};

}  // namespace fyrne::audio::detail
