#pragma once

namespace qeth::app::model {

// Marks an installed product whose install folder is not there (moved, renamed or deleted).
struct ProductFolderMissingTag {};

}  // namespace qeth::app::model
