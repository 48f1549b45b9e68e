#pragma once

#include <nlohmann/json_fwd.hpp>

#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Array.h"

namespace fyrne::audio {

// A compact waveform cache of one audio file, kept for display: per channel a row of peak
// values, each summarising `framesPerValue` consecutive frames. A peak value packs two signed
// 16-bit samples, the minimum in the low and the maximum in the high half; 32767 is full scale.
struct AudioFilePeakData {
  unsigned int channelCount = 0;
  unsigned int framesPerValue = 0;
  // Write the compact 8-bit JSON form even where the full form would be chosen.
  bool forceCompression = false;
  // Interleaved by channel: value i of channel c is at i * channelCount + c.
  Array<unsigned int> values;

  // Peak values per channel; 0 when framesPerValue or channelCount is 0.
  unsigned long long peakCount() const noexcept;
  // The audio frames the peaks cover, framesPerValue * peakCount.
  unsigned long long frameCount() const noexcept;
  // Whether the record covers no frames.
  bool empty() const noexcept { return frameCount() == 0; }

  // The lowest and highest sample of channel 0 (full scale 1.0) around `position`, the relative
  // place in the file from 0 up to but excluding 1, over a window of 1/256 of the file (at
  // least one value). {0, 0} outside the file or without peaks.
  std::pair<float, float> getPeak(float position) const noexcept;

  // The serializer hooks of the type. toJson writes {"chn", "fpv"} and either the full form
  // "p16" (the values as numbers) or the compact form "a8" (base64, one amplitude byte per
  // value). fromJson fills the record held by `value`: without integer "chn" and "fpv" it leaves
  // the record as it was; a payload that is missing or does not fit the channel count leaves
  // `value` empty.
  static void toJson(const Any& value, nlohmann::json& json);
  static void fromJson(const nlohmann::json& json, Any& value);

  // The three fields and the values, byte for byte.
  friend bool operator==(const AudioFilePeakData&, const AudioFilePeakData&) = default;
};

}  // namespace fyrne::audio
