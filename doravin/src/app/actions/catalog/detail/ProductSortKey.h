#pragma once

#include <optional>
#include <string_view>

#include "app/model/ListSortOrder.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductVariant.h"
#include "fyrne/Identifiers.h"

namespace qeth::app::actions::detail {

// What the product list sort compares of one variant, read once before sorting. The texts point
// into the variant's component value, or into copies of them; the caller keeps what they point
// into alive while the key is used.
struct ProductSortKey {
  std::string_view productName;
  std::optional<std::string_view> variantName;
  std::optional<std::string_view> brandName;
  long long releaseDate = 0;        // earliestReleaseDate, ns since 1970
  unsigned long long size = 0;      // totalExtractedSize in bytes
  fyrne::EntityId entity{};

  // The key of `variant` (which must outlive the key) on `entity`.
  static ProductSortKey of(const model::ProductVariant& variant, fyrne::EntityId entity);

  // Asks the processor to load the names ahead of a comparison.
  void prefetch() const noexcept {
    __builtin_prefetch(productName.data());
    if (variantName) {
      __builtin_prefetch(variantName->data());
    }
  }
};

// The product list order: by the sort key, ties and unknown keys by product name and then
// variant name; texts byte by byte, a missing brand or variant name before a present one.
// Descending (every order but kAsc) reverses all of it. Keys equal in every respect are
// unordered; the entity id takes no part.
class ProductOrder {
public:
  ProductOrder(ProductListSortBy sortBy, ListSortOrder sortOrder) : m_sortBy(sortBy), m_ascending(sortOrder == ListSortOrder::kAsc) {}

  bool operator()(const ProductSortKey& a, const ProductSortKey& b) const;

private:
  ProductListSortBy m_sortBy;
  bool m_ascending;
};

}  // namespace qeth::app::actions::detail
