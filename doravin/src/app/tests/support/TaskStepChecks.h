#pragma once

#include <cstdlib>
#include <random>
#include <vector>

#include "app/model/ProductTaskError.h"

namespace qeth::app::testing {

inline constexpr unsigned long long kMiB = 1048576;

// The issues of an error record, in its order.
inline std::vector<ProductTaskIssue> issuesOf(const model::ProductTaskError& record) {
  return {record.issues.begin(), record.issues.end()};
}

// The seed of a randomised test: QETH_TEST_SEED when set, else a fresh one.
inline unsigned testSeed() {
  if (const char* fixed = std::getenv("QETH_TEST_SEED"); fixed != nullptr && *fixed != '\0') {
    return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
  }
  return std::random_device{}();
}

}  // namespace qeth::app::testing
