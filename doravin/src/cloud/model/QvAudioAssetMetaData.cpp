/*
 * Turns an asset's texts into the framework's metadata record, in which only the name has to be
 * present.
 */
#include "cloud/model/QvAudioAssetMetaData.h"

namespace qeth::cloud::model {

fyrne::Result<fyrne::audio::AudioFileMetaData> QvAudioAssetMetaData::toAudioFileMetaData() const {
  if (!name) {
    return fyrne::Error("Missing name");
  }
  return fyrne::audio::AudioFileMetaData{*name, description, category, subCategory, library, vendor, comment};
}

}  // namespace qeth::cloud::model
