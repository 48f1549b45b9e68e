#pragma once

namespace qeth::app::model {

// Marks a product whose installed version is older than the latest one the account can install.
struct ProductUpdateAvailableTag {};

}  // namespace qeth::app::model
