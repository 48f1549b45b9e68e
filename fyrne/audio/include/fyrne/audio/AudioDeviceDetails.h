#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fyrne/audio/AudioDeviceType.h"

namespace fyrne::audio {

// One audio device: as the back end listed it, or as a wish inside a configuration.
struct AudioDeviceDetails {
  // The name hash of a listed device; 0 in entries not made from a device list.
  std::uint32_t id = 0;
  // The device name as the audio library reports it (UTF-8); the registered field keeps at
  // most kMaxNameBytes of it (limitName).
  std::string name;
  // Listed: the system's default device of its direction. Wanted: use that default device.
  bool isDefault = false;
  // True for every entry made from a device list.
  bool isPhysical = false;
  AudioDeviceType deviceType = AudioDeviceType::kUnknown;

  static constexpr std::size_t kMaxNameBytes = 255;
  // Cuts `name` to at most kMaxNameBytes, at the start of a character it would split.
  static void limitName(std::string& name);

  // All five members equal, the name byte for byte.
  friend bool operator==(const AudioDeviceDetails&, const AudioDeviceDetails&) = default;
};

}  // namespace fyrne::audio
