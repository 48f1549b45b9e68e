#pragma once

#include <optional>
#include <string>

namespace qeth::cloud::model {

// The product a variant belongs to. Indexed by `id` wherever it is held as a component.
struct QvProductDetails {
  long long id = 0;
  std::string name;
  std::optional<std::string> type;
  bool flat = false;  // part of a bundle
  std::optional<std::string> brandName;
};

}  // namespace qeth::cloud::model
