#pragma once

#include <cstdint>
#include <optional>

namespace fyrne::audio {

// A sound as a component of an entity: the engine mirrors the playback progress into it and
// takes gain, pitch and pan from it.
struct SoundState {
  std::uint32_t sampleRate = 0;  // frames per second
  std::uint32_t channelCount = 0;
  // Empty while the length is unknown (a stream).
  std::optional<unsigned long long> frameCount;
  unsigned long long framePosition = 0;
  bool isPlaying = false;
  float gain = 1.0f;
  float pitch = 1.0f;
  float pan = 0.0f;  // -1 left to 1 right

  // Field by field; a NaN equals nothing, 0.0 equals -0.0.
  friend bool operator==(const SoundState&, const SoundState&) = default;
};

}  // namespace fyrne::audio
