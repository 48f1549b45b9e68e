#pragma once

namespace qeth::app::model {

// Marks a product that the product list filters let through.
struct ProductIncludedByFiltersTag {};

}  // namespace qeth::app::model
