#pragma once

#include "cloud/model/PaginatedList.h"
#include "cloud/model/QvAudioAsset.h"

namespace qeth::cloud::model {

// One page of a product version's audio assets.
using QvAudioAssetsWithPagination = PaginatedList<QvAudioAsset>;

}  // namespace qeth::cloud::model
