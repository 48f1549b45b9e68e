#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fyrne/Base64.h"
#include "support/ZippedFiles.h"

namespace qeth::program::testing {

// A preview's sound: a full-scale 440 Hz sine for `toneSeconds`, then silence for
// `silenceSeconds`, mono at 48 kHz.
struct PreviewTone {
  double toneSeconds = 0.0;
  double silenceSeconds = 0.0;
};

// One preview made from a tone: the Ogg Opus file and the compact peak record of the same samples.
struct PreviewFile {
  std::filesystem::path file;
  long long size = 0;              // bytes of the Opus file
  long long frameCount = 0;        // of the tone, at kSampleRate
  nlohmann::json compactPeakData;  // {"chn", "fpv", "a8"}
};

// Makes previews as the cloud keeps them: the tone written by sox, encoded by opusenc, and its
// peak record computed from the tone's own samples the way the cloud's compact form holds them
// (per block of kFramesPerPeak frames one byte, the block's highest sample shifted right by 7).
class AssetPreviews {
public:
  static constexpr int kSampleRate = 48000;
  static constexpr unsigned int kFramesPerPeak = 480;

  // Writes `<name>.opus` (and the tone's intermediate files) into `folder`.
  static PreviewFile make(const std::filesystem::path& folder, const std::string& name, const PreviewTone& tone) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path wav = folder / (name + ".wav");
    const std::filesystem::path raw = folder / (name + ".raw");
    PreviewFile preview;
    preview.file = folder / (name + ".opus");
    std::string effects;
    if (tone.toneSeconds > 0) {
      effects = "synth " + std::to_string(tone.toneSeconds) + " sine 440 pad 0 " + std::to_string(tone.silenceSeconds);
    } else {
      effects = "trim 0 " + std::to_string(tone.silenceSeconds);
    }
    using app::testing::quoted;
    app::testing::runCommand("sox -D -V1 -n -r " + std::to_string(kSampleRate) + " -c 1 -b 16 " + quoted(wav) + " " +
                             effects);
    app::testing::runCommand("sox -V1 " + quoted(wav) + " -t raw -e signed -b 16 -L " + quoted(raw));
    app::testing::runCommand("opusenc --quiet " + quoted(wav) + " " + quoted(preview.file));
    preview.size = static_cast<long long>(std::filesystem::file_size(preview.file));

    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i])) |
                                             static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    preview.frameCount = static_cast<long long>(samples.size());
    std::vector<std::uint8_t> peaks;
    for (std::size_t start = 0; start < samples.size(); start += kFramesPerPeak) {
      const auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), start + kFramesPerPeak));
      const auto [low, high] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(start), end);
      const int greater = std::max<int>(*low, *high);
      peaks.push_back(static_cast<std::uint8_t>(std::min(std::abs(greater) >> 7, 255)));
    }
    preview.compactPeakData = {{"chn", 1}, {"fpv", kFramesPerPeak}, {"a8", fyrne::encodeBase64(peaks)}};
    return preview;
  }
};

}  // namespace qeth::program::testing
