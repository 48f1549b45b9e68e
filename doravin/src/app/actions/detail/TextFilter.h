#pragma once

#include <initializer_list>
#include <string_view>

#include "common/SearchQuery.h"

namespace qeth::app::actions::detail {

// The terms of a list's filter text, as the product and asset list filters apply them.
class TextFilter {
public:
  // The terms of `text`; a text that is not well-formed UTF-8 gives no terms at all.
  explicit TextFilter(std::string_view text);

  // Whether an item with these texts passes: no excluded term occurs in any of them, and every
  // required term occurs in at least one. Each text is searched on its own (a term spanning two
  // texts does not occur), caseless and not anchored to words; an empty text contains nothing.
  bool passes(std::initializer_list<std::string_view> texts) const;

private:
  common::SearchQuery m_query;
};

}  // namespace qeth::app::actions::detail
