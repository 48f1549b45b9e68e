#pragma once

#include <optional>
#include <string>

#include "cloud/model/QvAudioAssetFileFormat.h"
#include "cloud/model/QvAudioAssetFileType.h"

namespace qeth::cloud::model {

// One file of an audio asset: the original, a preview derived from it, or its peak data.
// Indexed by `id` wherever it is held as a component.
struct QvAudioAssetFile {
  long long id = 0;
  QvAudioAssetFileType fileType = QvAudioAssetFileType::kAudio;
  std::string filename;
  long long size = 0;  // bytes
  std::string checksum;
  std::optional<bool> isOriginal;  // false for previews and other derived files
  std::optional<bool> isInCloudStorage;
  std::optional<QvAudioAssetFileFormat> format;
};

}  // namespace qeth::cloud::model
