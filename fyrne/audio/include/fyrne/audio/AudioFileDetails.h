#pragma once

#include "fyrne/audio/AudioChannelLayout.h"
#include "fyrne/audio/AudioFileType.h"
#include "fyrne/audio/AudioSampleType.h"

namespace fyrne::audio {

// The technical properties of one audio file. A default record is all zeros: nothing known.
struct AudioFileDetails {
  AudioFileType fileType = AudioFileType::kUnknown;
  unsigned int sampleRate = 0;  // frames per second, Hz
  AudioSampleType sampleType = AudioSampleType::kUnknown;
  unsigned int bitDepth = 0;  // bits per sample
  unsigned int channelCount = 0;
  AudioChannelLayout channelLayout = AudioChannelLayout::kUnknown;
  unsigned long long frameCount = 0;
  double durationSeconds = 0.0;

  // Member by member; a NaN duration equals nothing, 0.0 equals -0.0.
  friend bool operator==(const AudioFileDetails&, const AudioFileDetails&) = default;
};

}  // namespace fyrne::audio
