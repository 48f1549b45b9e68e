#pragma once

#include "app/model/ProductTaskError.h"
#include "fyrne/Array.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The outcome of preparing one product's task before it is started; a component of every
// product of a selection that tasks were prepared for.
struct ProductTaskPreparationResult {
  ProductTaskErrorKind errorKind = ProductTaskErrorKind::kNone;
  // In the order found.
  fyrne::Array<ProductTaskIssue> issues;
  // May be true beside issues the user can settle.
  bool canStart = false;
};

// Registers "ProductTaskPreparationResult".
void registerProductTaskPreparationResult(fyrne::TypeDb& db);

}  // namespace qeth::app::model
