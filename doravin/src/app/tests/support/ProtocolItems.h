#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/model/ExtractionProtocol.h"
#include "fyrne/Array.h"

namespace qeth::app::testing {

// An extraction protocol's files or folders as (path, size) pairs, in the protocol's order.
using Items = std::vector<std::pair<std::string, long long>>;

inline Items itemsOf(const fyrne::Array<model::ExtractionProtocolItem>& items) {
  Items result;
  for (const model::ExtractionProtocolItem& item : items) {
    result.emplace_back(std::string(item.path.text()), item.size);
  }
  return result;
}

}  // namespace qeth::app::testing
