#pragma once

#include <optional>
#include <string>

#include "fyrne/ByteSize.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// One audio file of a product version; a component of the asset's entity below the entity
// whose assets were synchronised, found there by `assetId`.
struct ProductAudioAsset {
  long long assetId = 0;
  // The asset's main audio file.
  long long fileId = 0;
  // The asset's preview file; absent when it has none.
  std::optional<long long> previewFileId;
  // The main file's name and size.
  std::string fileName;
  fyrne::ByteSize uncompressedSize;
};

// Registers "ProductAudioAsset", keyed by `assetId`.
void registerProductAudioAsset(fyrne::TypeDb& db);

}  // namespace qeth::app::model
