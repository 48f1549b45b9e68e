#pragma once

namespace qeth::app::model {

// Marks the data root while earlier settings and products wait to be imported.
struct RequireDataImportTag {};

}  // namespace qeth::app::model
