#pragma once

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Computes the waveform peak data of an audio file.
struct CreateAudioFilePeakData {
  Path sourcePath;
  // The most peak values per channel; at least 1.
  unsigned int maxResolution = 1024;
  // The most channels analysed; set in code only (no registered field).
  unsigned int maxChannelCount = 8;
  // Copied into the result.
  bool forceCompression = false;

  // Fails with "Max resolution must be > 0", then with "Invalid path", then with the error of
  // opening the source ("Audio support not available" without audio support).
  Result<AudioFilePeakData> operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
