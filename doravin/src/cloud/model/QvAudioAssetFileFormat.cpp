#include "cloud/model/QvAudioAssetFileFormat.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "fyrne/Unicode.h"

namespace qeth::cloud::model {
namespace {

using fyrne::audio::AudioFileType;

// The first name found, caselessly, decides; Opus files are also Ogg files, so Opus comes first.
AudioFileType fileTypeOf(const std::optional<std::string>& text) {
  if (!text || text->empty()) {
    return AudioFileType::kUnknown;
  }
  constexpr std::pair<std::string_view, AudioFileType> kNames[] = {
      {"opus", AudioFileType::kOpus}, {"wav", AudioFileType::kWav}, {"flac", AudioFileType::kFlac},
      {"mp3", AudioFileType::kMp3},   {"ogg", AudioFileType::kOgg},
  };
  for (const auto& [name, type] : kNames) {
    std::size_t start = 0;
    std::size_t end = 0;
    if (fyrne::unicode::searchNoCase(*text, name, start, end)) {
      return type;
    }
  }
  return AudioFileType::kUnknown;
}

// A count the details can hold, else 0 (unknown).
unsigned int countOf(int value) { return value < 0 ? 0U : static_cast<unsigned int>(value); }

// Whole hertz, truncated; 0 for a rate that is negative, not a number or beyond 32 bits.
unsigned int sampleRateOf(double rate) {
  constexpr double kLimit = static_cast<double>(std::numeric_limits<unsigned int>::max()) + 1.0;
  if (!(rate >= 0.0 && rate < kLimit)) {
    return 0U;
  }
  return static_cast<unsigned int>(rate);
}

}  // namespace

fyrne::Result<fyrne::audio::AudioFileDetails> QvAudioAssetFileFormat::toAudioFileDetails() const {
  fyrne::audio::AudioFileDetails details;
  details.fileType = fileTypeOf(fileType);
  details.sampleRate = sampleRateOf(sampleRate);
  details.sampleType = sampleType.value_or(fyrne::audio::AudioSampleType::kUnknown);
  details.bitDepth = countOf(bitDepth);
  details.channelCount = countOf(channelCount);
  details.channelLayout = fyrne::audio::AudioChannelLayout{};
  details.frameCount = frameCount < 0 ? 0ULL : static_cast<unsigned long long>(frameCount);
  details.durationSeconds = std::isfinite(durationSeconds) && durationSeconds >= 0.0 ? durationSeconds : 0.0;
  return details;
}

}  // namespace qeth::cloud::model
