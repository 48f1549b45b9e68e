#pragma once

#include <optional>

#include "fyrne/Array.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioFileUCSData.h"

#include "cloud/model/QvAudioAssetFile.h"
#include "cloud/model/QvAudioAssetMetaData.h"

namespace qeth::cloud::model {

// One audio asset of a product version with its files. Indexed by `id` wherever it is held as a
// component. Bound in the order id, metadata, compactPeakData, ucs, files.
struct QvAudioAsset {
  long long id = 0;
  std::optional<QvAudioAssetMetaData> metadata;
  std::optional<fyrne::audio::AudioFileUCSData> ucs;
  std::optional<fyrne::audio::AudioFilePeakData> compactPeakData;  // waveform for display
  fyrne::Array<QvAudioAssetFile> files;
};

}  // namespace qeth::cloud::model
