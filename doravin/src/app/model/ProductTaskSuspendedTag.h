#pragma once

namespace qeth::app::model {

// Marks a product task that is paused.
struct ProductTaskSuspendedTag {};

}  // namespace qeth::app::model
