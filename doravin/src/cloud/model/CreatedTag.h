#pragma once

#include "fyrne/TimePoint.h"

namespace qeth::cloud::model {

// Marks a partner entity that the latest partner sync created.
struct CreatedTag {
  fyrne::TimePoint createdAt;
};

}  // namespace qeth::cloud::model
