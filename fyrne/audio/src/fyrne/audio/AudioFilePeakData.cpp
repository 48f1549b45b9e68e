#include "fyrne/audio/AudioFilePeakData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Base64.h"

namespace fyrne::audio {

namespace {

using Json = nlohmann::json;

// The most channels a record read from JSON keeps.
constexpr unsigned int kMaxChannels = 8;
// The full form is chosen from this many values per channel on.
constexpr std::size_t kFullFormValues = 256;
constexpr float kSampleScale = 1.0f / 32767.0f;

std::int16_t lowHalf(unsigned int value) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}
std::int16_t highHalf(unsigned int value) noexcept {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value >> 16));
}

// The compact byte of a peak value: the magnitude of the greater half, shifted right by 7 bits.
std::uint8_t compactByte(unsigned int value) noexcept {
  const int greater = std::max<int>(lowHalf(value), highHalf(value));
  return static_cast<std::uint8_t>(std::min(std::abs(greater) >> 7, 255));
}

// The peak value a compact byte stands for: -(b * 128) to b * 128.
unsigned int expandByte(std::uint8_t byte) noexcept {
  const auto magnitude = static_cast<std::uint16_t>(byte * 128);
  const auto negative = static_cast<std::uint16_t>(-static_cast<int>(magnitude));
  return (static_cast<unsigned int>(magnitude) << 16) | negative;
}

// Whether `count` peak values make whole peaks of `channels` values: a count of 0 channels has no
// peaks, so only no values fit it (as such a record writes itself).
bool fitsChannels(std::size_t count, unsigned int channels) noexcept {
  return channels == 0 ? count == 0 : count % channels == 0;
}

bool usesFullForm(const AudioFilePeakData& data) noexcept {
  return data.framesPerValue != 0 && data.channelCount != 0 && data.values.size() / data.channelCount >= kFullFormValues;
}

// "chn" read as a count of channels: negative and large numbers become the maximum.
unsigned int channelsFrom(const Json& json) {
  if (json.is_number_unsigned()) {
    return static_cast<unsigned int>(std::min<unsigned long long>(json.get<unsigned long long>(), kMaxChannels));
  }
  const long long number = json.get<long long>();
  return number < 0 ? kMaxChannels : static_cast<unsigned int>(std::min<long long>(number, kMaxChannels));
}

// A "p16" element as a peak value: numbers and booleans (any other type throws the library's
// type error). Floating-point numbers are truncated; one that has no unsigned 32-bit value
// gives none.
std::optional<unsigned int> peakFrom(const Json& element) {
  if (element.is_number_float()) {
    const double number = std::trunc(element.get<double>());
    if (!(number >= 0.0 && number <= static_cast<double>(std::numeric_limits<unsigned int>::max()))) {
      return std::nullopt;
    }
    return static_cast<unsigned int>(number);
  }
  return element.get<unsigned int>();
}

}  // namespace

unsigned long long AudioFilePeakData::peakCount() const noexcept {
  if (framesPerValue == 0 || channelCount == 0) {
    return 0;
  }
  return values.size() / channelCount;
}

unsigned long long AudioFilePeakData::frameCount() const noexcept {
  return static_cast<unsigned long long>(framesPerValue) * peakCount();
}

std::pair<float, float> AudioFilePeakData::getPeak(float position) const noexcept {
  // Without channels the record holds no peaks, whatever its value list holds.
  if (framesPerValue == 0 || channelCount == 0 || values.empty()) {
    return {0.0f, 0.0f};
  }
  // The window covers 1/256 of the file, in peak values.
  const float width = (static_cast<float>(frameCount()) * (1.0f / 256.0f)) / static_cast<float>(framesPerValue);
  if (!(position >= 0.0f && position < 1.0f)) {  // a NaN position lies outside too
    return {0.0f, 0.0f};
  }
  const float start = static_cast<float>(peakCount()) * position;
  const auto first = static_cast<long long>(std::trunc(start));
  auto last = static_cast<long long>(std::trunc(start + std::max(1.0f, width) + 0.001f));
  if (last <= first) {
    last = first + 1;
  }
  std::optional<std::pair<float, float>> peak;
  for (long long k = first; k < last; ++k) {
    const auto index = static_cast<unsigned long long>(k) * channelCount;
    if (index >= values.size()) {
      continue;
    }
    const unsigned int value = values[index];
    const float low = static_cast<float>(lowHalf(value)) * kSampleScale;
    const float high = static_cast<float>(highHalf(value)) * kSampleScale;
    if (!peak) {
      peak.emplace(low, high);
    } else {
      peak->first = std::min(peak->first, low);
      peak->second = std::max(peak->second, high);
    }
  }
  return peak.value_or(std::pair<float, float>{0.0f, 0.0f});
}

void AudioFilePeakData::toJson(const Any& value, Json& json) {
  const AudioFilePeakData* data = Any::tryGet<AudioFilePeakData>(&value);
  if (data == nullptr) {
    return;
  }
  json = Json::object();
  json["chn"] = data->channelCount;
  json["fpv"] = data->framesPerValue;
  if (!data->forceCompression && usesFullForm(*data)) {
    Json peaks = Json::array();
    for (unsigned int peakValue : data->values) {
      peaks.push_back(peakValue);
    }
    json["p16"] = std::move(peaks);
    return;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(data->values.size());
  for (unsigned int peakValue : data->values) {
    bytes.push_back(compactByte(peakValue));
  }
  json["a8"] = encodeBase64(bytes);
}

void AudioFilePeakData::fromJson(const Json& json, Any& value) {
  AudioFilePeakData* data = Any::tryGet<AudioFilePeakData>(&value);
  if (data == nullptr || !json.is_object()) {
    return;
  }
  const auto channels = json.find("chn");
  const auto frames = json.find("fpv");
  if (channels == json.end() || frames == json.end() || !channels->is_number_integer() ||
      !frames->is_number_integer()) {
    return;
  }
  data->channelCount = channelsFrom(*channels);
  data->framesPerValue = frames->get<unsigned int>();

  if (const auto compact = json.find("a8"); compact != json.end() && compact->is_string()) {
    std::optional<std::vector<std::uint8_t>> bytes = decodeBase64(compact->get_ref<const std::string&>());
    if (!bytes || !fitsChannels(bytes->size(), data->channelCount)) {
      value.reset();
      return;
    }
    data->values.reserve(data->values.size() + std::size_t{data->channelCount} * kFullFormValues);
    for (std::uint8_t byte : *bytes) {
      data->values.push_back(expandByte(byte));
    }
    // Written again, the record keeps the compact form.
    data->forceCompression = usesFullForm(*data);
    return;
  }
  if (const auto full = json.find("p16"); full != json.end() && full->is_array()) {
    Array<unsigned int> peaks;
    peaks.reserve(full->size());
    for (const Json& element : *full) {
      std::optional<unsigned int> peak = peakFrom(element);
      if (!peak) {
        value.reset();
        return;
      }
      peaks.push_back(*peak);
    }
    if (!fitsChannels(peaks.size(), data->channelCount)) {
      value.reset();
      return;
    }
    data->values = std::move(peaks);
    data->forceCompression = false;
    return;
  }
  value.reset();  // no payload
}

}  // namespace fyrne::audio
