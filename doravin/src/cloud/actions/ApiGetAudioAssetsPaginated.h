#pragma once

#include <optional>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvAudioAssetsWithPagination.h"

namespace qeth::cloud::actions {

// One page of the audio assets of a product variant, or of one of its versions.
struct ApiGetAudioAssetsPaginated {
  long long productVariantId = 0;  // sent only without a version id
  std::optional<long long> productVariantVersionId;
  int pageSize = 0;
  int pageIndex = 0;
  bool isInCloudStorage = false;  // only assets kept in cloud storage

  fyrne::Result<model::QvAudioAssetsWithPagination> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
