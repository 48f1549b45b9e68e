#pragma once

#include <cstdint>
#include <string>

#include "fyrne/audio/AudioDeviceType.h"

namespace fyrne::audio {

// One audio device: as the back end listed it, or as a wish inside a configuration.
struct AudioDeviceDetails {
  // The name hash of a listed device; 0 in entries not made from a device list.
  std::uint32_t id = 0;
  // The device name as the audio library reports it (UTF-8).
  std::string name;
  // Listed: the system's default device of its direction. Wanted: use that default device.
  bool isDefault = false;
  // True for every entry made from a device list.
  bool isPhysical = false;
  AudioDeviceType deviceType = AudioDeviceType::kUnknown;

  // All five members equal, the name byte for byte.
  friend bool operator==(const AudioDeviceDetails&, const AudioDeviceDetails&) = default;
};

}  // namespace fyrne::audio
