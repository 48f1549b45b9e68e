#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/SearchQuery.h"

namespace qeth::app::actions::detail {

// The terms of a list's filter text, as the product and asset list filters apply them.
class TextFilter {
public:
  // The most texts one passes() call searches.
  static constexpr std::size_t kMaxTexts = 4;

  // The terms of `text`; a text that is not well-formed UTF-8 gives no terms at all.
  explicit TextFilter(std::string_view text);

  // Whether an item with these texts passes: no excluded term occurs in any of them, and every
  // required term occurs in at least one. Each text is searched on its own (a term spanning two
  // texts does not occur), caseless and not anchored to words; an empty text contains nothing.
  // Whether every item passes: the text has no terms.
  bool passesAll() const { return m_included.empty() && m_excluded.empty(); }

  // At most kMaxTexts texts.
  bool passes(std::initializer_list<std::string_view> texts) const;

private:
  // One term with its ASCII lower-case form, which an ASCII text is searched for bytewise (the
  // same result as the caseless search, which folds only A-Z there); empty when the term holds
  // other code points.
  struct Term {
    std::string text;
    std::string asciiLower;
  };

  static std::vector<Term> termsOf(std::vector<std::string>&& texts);

  std::vector<Term> m_included;
  std::vector<Term> m_excluded;
};

}  // namespace qeth::app::actions::detail
