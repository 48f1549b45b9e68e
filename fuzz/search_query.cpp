// The list filter's search query: words, quoted phrases and excluded terms. Every term is a
// non-empty piece of the text without quotes, and the terms written back as quoted phrases
// (the excluded ones with their minus) read again as the same terms.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "common/SearchQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fyrne::Result<qeth::common::SearchQuery> query = qeth::common::parseSearchQuery(text);
  if (!query) {
    return 0;
  }
  std::string written;
  for (const auto* terms : {&query->included, &query->excluded}) {
    for (const std::string& term : *terms) {
      fuzzing::check(!term.empty() && term.find('"') == std::string::npos && text.find(term) != std::string_view::npos);
      written += (terms == &query->excluded ? " -\"" : " \"") + term + "\"";
    }
  }
  const fyrne::Result<qeth::common::SearchQuery> again = qeth::common::parseSearchQuery(written);
  fuzzing::check(again && again->included == query->included && again->excluded == query->excluded);
  return 0;
}
