#pragma once

namespace qeth::app::model {

// Marks an audio asset that the asset list filters let through.
struct AssetIncludedByFiltersTag {};

}  // namespace qeth::app::model
