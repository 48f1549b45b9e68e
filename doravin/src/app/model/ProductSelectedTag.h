#pragma once

namespace qeth::app::model {

// Marks a product selected in the product list.
struct ProductSelectedTag {};

}  // namespace qeth::app::model
