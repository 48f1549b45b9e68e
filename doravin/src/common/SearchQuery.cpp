/*
 * Splits a filter text in a single pass over its code points. wordStart marks the first byte of
 * the pending term, and quotes, white space and a leading minus sign move it on.
 */
#include "common/SearchQuery.h"

#include "fyrne/Unicode.h"

namespace qeth::common {

fyrne::Result<SearchQuery> parseSearchQuery(std::string_view text) {
  if (!fyrne::unicode::isValidUtf8(text)) {
    return fyrne::Error("Invalid UTF-8");
  }
  SearchQuery query;
  bool insideQuotes = false;
  bool exclude = false;
  bool justSplit = false;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* wordStart = begin;

  // An empty range adds nothing, so doubled spaces and an empty pair of quotes leave no term.
  auto endWord = [&](const char* position) {
    if (position != wordStart) {
      (exclude ? query.excluded : query.included).emplace_back(wordStart, position);
    }
  };

  for (const char* p = begin; p != end;) {
    auto [next, cp] = fyrne::unicode::decodeUtf8CodePoint(p, end);
    if (cp == U'"') {
      // A quote also ends a word: ab"c d" gives ab and c d. The exclude mark survives it, so -"a
      // b" excludes a b.
      endWord(p);
      insideQuotes = !insideQuotes;
      justSplit = false;
      wordStart = next;
    } else if (fyrne::unicode::isWhiteSpace(cp) && !insideQuotes) {
      endWord(p);
      justSplit = true;
      exclude = false;
      wordStart = next;
    } else if (cp == U'-' && !insideQuotes && (justSplit || wordStart == p)) {
      // A minus sign that begins a word marks it, and whatever is glued to it, as excluded.
      exclude = true;
      wordStart = next;
      justSplit = false;
    } else {
      justSplit = false;
    }
    p = next;
  }
  endWord(end);
  return query;
}

}  // namespace qeth::common
