#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Result.h"

namespace qeth::common {

// The terms of a list-filter text. Terms are byte copies of the text between their
// delimiters: never empty, without quotes and without the leading minus sign.
struct SearchQuery {
  // Terms that must occur, in the order they appear in the text.
  std::vector<std::string> included;
  // Terms that must not occur, in the order they appear in the text.
  std::vector<std::string> excluded;
};

// Splits a filter text into words separated by white space, phrases in double quotes, and
// words or phrases marked with a leading "-" as excluded. A leading "-" applies up to the next
// white space outside quotes; an unclosed quote runs to the end of the text. Fails with
// "Invalid UTF-8" when the text is not well-formed.
fyrne::Result<SearchQuery> parseSearchQuery(std::string_view text);

}  // namespace qeth::common
