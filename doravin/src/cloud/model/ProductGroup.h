#pragma once

#include <optional>
#include <string>

namespace qeth::cloud::model {

// One node of a partner's tree of product groups. Indexed by `id` wherever it is held as a
// component; `parentId` takes no part in equality.
struct ProductGroup {
  long long id = 0;
  std::string name;
  int sortWeight = 0;               // place among siblings, ascending
  std::optional<long long> parentId;  // absent for a root of the tree
};

}  // namespace qeth::cloud::model
