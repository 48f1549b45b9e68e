#pragma once

#include "cloud/model/PaginatedList.h"
#include "cloud/model/QvProductVariantDetails.h"

namespace qeth::cloud::model {

// One page of the catalog's product variants.
using QvProductVariantsDetailsWithPagination = PaginatedList<QvProductVariantDetails>;

}  // namespace qeth::cloud::model
