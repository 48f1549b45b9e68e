#pragma once

#include <string>
#include <utility>

#include "fyrne/audio/AudioFileMetaData.h"

namespace fyrne::audio::testing {

// Metadata of a file known only by its name.
inline AudioFileMetaData namedMetaData(std::string name) {
  AudioFileMetaData data;
  data.name = std::move(name);
  return data;
}

}  // namespace fyrne::audio::testing
