#pragma once

#include "fyrne/Array.h"

namespace qeth::cloud::model {

// One page of a list the cloud API hands out in pages. Each page record of the API is one
// instance, registered under its own name.
template <typename Item>
struct PaginatedList {
  fyrne::Array<Item> items;
  int pageIndex = 0;   // from 0
  int totalPages = 0;
  int totalCount = 0;  // items over all pages
  bool hasPreviousPage = false;
  bool hasNextPage = false;
};

}  // namespace qeth::cloud::model
