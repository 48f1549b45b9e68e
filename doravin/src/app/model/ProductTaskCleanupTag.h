#pragma once

namespace qeth::app::model {

// Marks a product task whose data is to be cleaned up.
struct ProductTaskCleanupTag {};

}  // namespace qeth::app::model
