#pragma once

#include <optional>
#include <string>

#include "fyrne/ByteSize.h"
#include "fyrne/TimePoint.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// One downloadable version of a product variant.
struct ProductVariantVersion {
  long long versionId = 0;
  long long variantId = 0;
  long long productId = 0;
  // The version text shown to users; ordered byte by byte, not as a version.
  std::string versionStr;
  fyrne::TimePoint releaseDate{};
  // The size of the version's packages.
  fyrne::ByteSize totalDownloadSize;
  // The size of the version's files once extracted.
  fyrne::ByteSize totalExtractedSize;
  std::optional<int> totalFiles;
  std::optional<int> totalAssets;
};

// Registers "ProductVariantVersion", keyed by `versionId`; `releaseDate` binds last.
void registerProductVariantVersion(fyrne::TypeDb& db);

}  // namespace qeth::app::model
