#pragma once

namespace qeth::app::model {

// Marks a product task that finished.
struct ProductTaskCompletedTag {};

}  // namespace qeth::app::model
