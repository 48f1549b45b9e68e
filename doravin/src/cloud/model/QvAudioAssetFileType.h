#pragma once

#include <cstdint>

namespace qeth::cloud::model {

// The kind of one file of an audio asset; registered with the names "kAudio" and "kPeakData"
// and the labels "Audio" and "PeakData".
enum class QvAudioAssetFileType : std::uint32_t {
  kAudio = 0,
  kPeakData = 1,
};

}  // namespace qeth::cloud::model
