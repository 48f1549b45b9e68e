#pragma once

#include <optional>
#include <string>

#include "fyrne/Result.h"
#include "fyrne/audio/AudioFileMetaData.h"

namespace qeth::cloud::model {

// The descriptive texts of an audio asset.
struct QvAudioAssetMetaData {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::optional<std::string> subCategory;
  std::optional<std::string> library;
  std::optional<std::string> vendor;
  std::optional<std::string> comment;

  // The framework's metadata record; "Missing name" without a name (an empty one is a name).
  fyrne::Result<fyrne::audio::AudioFileMetaData> toAudioFileMetaData() const;
};

}  // namespace qeth::cloud::model
