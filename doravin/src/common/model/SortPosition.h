#pragma once

namespace qeth::common::model {

// An entity's place in the current sorted order of its list, counted from 0.
struct SortPosition {
  int index = 0;
};

}  // namespace qeth::common::model
