#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// How a product's install folder is formed below the content folder.
enum class ProductFolderStructure : std::uint32_t {
  // A folder for the brand holding the product's folder.
  kBrandProduct = 0,
  // The product's folder directly below the content folder.
  kProduct = 1,
};

// Registers "ProductFolderStructure" with its value names and display texts.
void registerProductFolderStructure(fyrne::TypeDb& db);

}  // namespace qeth::app
