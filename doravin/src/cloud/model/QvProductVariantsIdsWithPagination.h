#pragma once

#include "cloud/model/PaginatedList.h"
#include "cloud/model/QvProductVariantId.h"

namespace qeth::cloud::model {

// One page of product variant ids.
using QvProductVariantsIdsWithPagination = PaginatedList<QvProductVariantId>;

}  // namespace qeth::cloud::model
