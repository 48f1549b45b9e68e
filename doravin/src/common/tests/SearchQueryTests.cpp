#include "common/SearchQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qeth::common {
namespace {

using Terms = std::vector<std::string>;

struct Case {
  std::string text;
  Terms included;
  Terms excluded;
};

TEST(SearchQueryTests, SplitsWordsPhrasesAndExcludedTerms) {
  const Case cases[] = {
      {"kick snare", {"kick", "snare"}, {}},
      {"  kick  snare ", {"kick", "snare"}, {}},
      {"-noise kick", {"kick"}, {"noise"}},
      {"-\"white noise\" rain", {"rain"}, {"white noise"}},
      {"\" lead\" pad", {" lead", "pad"}, {}},       // a space inside quotes stays
      {"lo-fi", {"lo-fi"}, {}},                       // a minus inside a word is a character
      {"-", {}, {}},
      {"--x", {}, {"x"}},                             // several leading minus signs count once
      {"-a\"b c\"d e", {"e"}, {"a", "b c", "d"}},     // exclusion lasts to white space outside quotes
      {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}, {}},   // a quote inside a word starts a phrase
      {"x \"open phrase -y", {"x", "open phrase -y"}, {}},  // an unclosed quote runs to the end
      {"\"-x\"", {"-x"}, {}},
      {"a\xC2\xA0" "b\xE3\x80\x80" "c\td", {"a", "b", "c", "d"}, {}},  // any White_Space splits
      {"\"\"", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    fyrne::Result<SearchQuery> result = parseSearchQuery(c.text);
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result->included, c.included);
    EXPECT_EQ(result->excluded, c.excluded);
  }
}

TEST(SearchQueryTests, IllFormedUtf8AnywhereIsAnError) {
  for (const std::string text : {"\xFF", "kick \xE2\x82", "\"white \xC0\xAF noise\""}) {
    SCOPED_TRACE(text);
    fyrne::Result<SearchQuery> result = parseSearchQuery(text);
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.error().message(), "Invalid UTF-8");
  }
}

}  // namespace
}  // namespace qeth::common
