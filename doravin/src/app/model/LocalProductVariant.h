#pragma once

#include <string>

#include "app/model/ProductVariant.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// A product variant installed here, or being installed; a component of the product's entity,
// found there by `variantId`.
struct LocalProductVariant {
  long long variantId = 0;
  long long partnerId = 0;
  // The installed version, or the one being installed.
  long long versionId = 0;
  std::string versionStr;
  // The catalog record as it was when the installation was prepared.
  ProductVariant variant;
  fyrne::Path installPath;
  // The installation of `versionId` completed.
  bool isComplete = false;
  // Package id as decimal text -> name of that package's extraction protocol file.
  fyrne::Dictionary<std::string> extractionProtocolFileNames;

  // The variant's display name, by the catalog record's rule.
  std::string combinedName() const;
  // The variant's brand, or the empty text.
  std::string brandName() const;
  bool hasExtractionProtocols() const;
};

// Registers "LocalProductVariant", keyed by `variantId`, with its three derived names last.
void registerLocalProductVariant(fyrne::TypeDb& db);

}  // namespace qeth::app::model
