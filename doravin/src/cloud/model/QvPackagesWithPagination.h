#pragma once

#include "fyrne/Array.h"

#include "cloud/model/Package.h"

namespace qeth::cloud::model {

// One page of the package list of a product variant version.
struct QvPackagesWithPagination {
  fyrne::Array<Package> items;
  int pageIndex = 0;
  int totalPages = 0;
  int totalCount = 0;
  bool hasPreviousPage = false;
  bool hasNextPage = false;
};

}  // namespace qeth::cloud::model
