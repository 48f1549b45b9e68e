#pragma once

namespace qeth::app::model {

// Marks a local product taken over from the earlier products cache and not yet confirmed by
// the cloud.
struct ProductImportedTag {};

}  // namespace qeth::app::model
