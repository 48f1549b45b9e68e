#pragma once

namespace qeth::app::model {

// Marks a catalog entry whose product variant is installed here.
struct ProductInstalledTag {};

}  // namespace qeth::app::model
