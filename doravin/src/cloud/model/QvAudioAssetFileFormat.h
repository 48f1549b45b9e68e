#pragma once

#include <optional>
#include <string>

#include "fyrne/Result.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioSampleType.h"

namespace qeth::cloud::model {

// The audio format of one file of an audio asset, as the cloud API states it.
struct QvAudioAssetFileFormat {
  std::optional<std::string> fileType;  // container or codec, searched for known names
  double sampleRate = 0.0;              // Hz
  std::optional<fyrne::audio::AudioSampleType> sampleType;
  int bitDepth = 0;
  int channelCount = 0;
  long long frameCount = 0;
  double durationSeconds = 0.0;

  // The file details the asset browser shows and the player sizes its buffers by. Never an
  // error: a number the details cannot hold (negative, not finite, a sample rate of 2^32 or
  // more) becomes 0, unknown.
  fyrne::Result<fyrne::audio::AudioFileDetails> toAudioFileDetails() const;
};

}  // namespace qeth::cloud::model
