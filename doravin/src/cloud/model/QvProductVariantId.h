#pragma once

#include "fyrne/TimePoint.h"

namespace qeth::cloud::model {

// A product variant's id with the time it was last changed. Indexed by `id` wherever it is held
// as a component.
struct QvProductVariantId {
  long long id = 0;
  fyrne::TimePoint lm;
};

}  // namespace qeth::cloud::model
