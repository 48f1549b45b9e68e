#pragma once

#include "cloud/model/Package.h"
#include "cloud/model/PaginatedList.h"

namespace qeth::cloud::model {

// One page of the package list of a product variant version.
using QvPackagesWithPagination = PaginatedList<Package>;

}  // namespace qeth::cloud::model
