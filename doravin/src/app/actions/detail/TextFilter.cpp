/*
 * Applies a parsed search query to the texts of one item, testing the excluded terms before the
 * required ones.
 */
#include "app/actions/detail/TextFilter.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "fyrne/Unicode.h"

namespace qeth::app::actions::detail {
namespace {

bool occursIn(std::string_view text, std::string_view term) {
  std::size_t start = 0;
  std::size_t end = 0;
  // Only whether there is a match counts; its bounds are ignored.
  return !text.empty() && !term.empty() && fyrne::unicode::searchNoCase(text, term, start, end);
}

bool occursInAny(std::initializer_list<std::string_view> texts, std::string_view term) {
  return std::any_of(texts.begin(), texts.end(), [term](std::string_view text) { return occursIn(text, term); });
}

}  // namespace

TextFilter::TextFilter(std::string_view text) {
  // On a parse error the query stays empty, and the filter then lets every item through.
  if (fyrne::Result<common::SearchQuery> parsed = common::parseSearchQuery(text)) {
    m_query = std::move(*parsed);
  }
}

bool TextFilter::passes(std::initializer_list<std::string_view> texts) const {
  const auto anyText = [texts](const std::string& term) { return occursInAny(texts, term); };
  // With excluded "red" and required "car", the texts "Blue Car" and "Red" fail together, though
  // "Blue Car" alone passes.
  return std::none_of(m_query.excluded.begin(), m_query.excluded.end(), anyText) &&
         std::all_of(m_query.included.begin(), m_query.included.end(), anyText);
}

}  // namespace qeth::app::actions::detail
