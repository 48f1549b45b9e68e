#pragma once

#include <optional>
#include <string>

#include "fyrne/ByteSize.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The catalog entry of one product variant, with a summary of its newest version; a
// component of the variant's entity below its catalog's entity, found there by `variantId`.
struct ProductVariant {
  long long variantId = 0;
  long long productId = 0;
  std::string productName;
  bool isBundlePart = false;
  std::optional<std::string> variantName;
  std::optional<std::string> brandName;
  // The "medium" thumbnail's address; absent when the catalog gives no thumbnails.
  std::optional<std::string> thumbnailUrl;
  // The newest version's text and id.
  std::string latestVersion;
  long long latestVersionId = 0;
  int totalFileCount = 0;
  int totalAssetCount = 0;
  fyrne::ByteSize totalExtractedSize;
  // The release of the oldest version.
  fyrne::TimePoint earliestReleaseDate{};
  // The release of the newest version.
  fyrne::TimePoint latestReleaseDate{};

  // "{product} - {variant}" when the variant has a name (also an empty one), else the
  // product's name.
  std::string combinedName() const;
};

// Registers "ProductVariant", keyed by `variantId`; `variantName` binds before `isBundlePart`.
void registerProductVariant(fyrne::TypeDb& db);

}  // namespace qeth::app::model
