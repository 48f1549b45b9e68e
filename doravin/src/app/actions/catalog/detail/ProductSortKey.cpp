#include "app/actions/catalog/detail/ProductSortKey.h"

namespace qeth::app::actions::detail {
namespace {

// -1, 0 or 1 as a sorts before, with or after b, ascending.
template <typename T>
int compareValues(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Texts in one pass over their bytes rather than one per direction.
int compareValues(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Texts byte by byte (a proper prefix first); a missing text before a present one.
int compareTexts(const std::optional<std::string_view>& a, const std::optional<std::string_view>& b) {
  if (a.has_value() != b.has_value()) {
    return a.has_value() ? 1 : -1;
  }
  return a ? compareValues(*a, *b) : 0;
}

int compareNames(const ProductSortKey& a, const ProductSortKey& b) {
  if (const int byProduct = compareValues(a.productName, b.productName); byProduct != 0) {
    return byProduct;
  }
  return compareTexts(a.variantName, b.variantName);
}

int compareBy(ProductListSortBy sortBy, const ProductSortKey& a, const ProductSortKey& b) {
  int byKey = 0;
  switch (sortBy) {
    case ProductListSortBy::kReleaseDate:
      byKey = compareValues(a.releaseDate, b.releaseDate);
      break;
    case ProductListSortBy::kFileSize:
      byKey = compareValues(a.size, b.size);
      break;
    case ProductListSortBy::kBrand:
      byKey = compareTexts(a.brandName, b.brandName);
      break;
    case ProductListSortBy::kName:
    default:
      break;
  }
  return byKey != 0 ? byKey : compareNames(a, b);
}

}  // namespace

ProductSortKey ProductSortKey::of(const model::ProductVariant& variant, fyrne::EntityId entity) {
  ProductSortKey key;
  key.productName = variant.productName;
  if (variant.variantName) {
    key.variantName = *variant.variantName;
  }
  if (variant.brandName) {
    key.brandName = *variant.brandName;
  }
  key.releaseDate = variant.earliestReleaseDate.time_since_epoch().count();
  key.size = variant.totalExtractedSize.value;
  key.entity = entity;
  return key;
}

bool ProductOrder::operator()(const ProductSortKey& a, const ProductSortKey& b) const {
  const int order = compareBy(m_sortBy, a, b);
  return m_ascending ? order < 0 : order > 0;
}

}  // namespace qeth::app::actions::detail
