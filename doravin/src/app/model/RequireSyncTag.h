#pragma once

namespace qeth::app::model {

// Marks the data root while the catalog must be synced anew.
struct RequireSyncTag {};

}  // namespace qeth::app::model
