// The list filters' text terms: an ASCII text and term are searched bytewise, other texts by the
// caseless search; both find a term whatever its case, and only there.
#include <gtest/gtest.h>

#include <string>

#include "app/actions/catalog/detail/TextFilter.h"

namespace qeth::app {
namespace {

using actions::detail::TextFilter;

TEST(TextFilterTest, TermsAreFoundCaselesslyInAsciiAndOtherTexts) {
  const std::string longText = std::string(300, 'x') + "Piano";
  struct Case {
    std::string text;
    std::string term;  // one word: the filter's only required term
    bool found;
  };
  const Case cases[] = {
      {"Grand Piano", "piano", true},
      {"GRAND PIANO", "pIaNo", true},
      {"Grand Piano", "grand", true},
      {"Grand Piano", "piano2", false},
      {"pian", "piano", false},
      {"[Piano]", "]", true},
      {"a@Z", "@z", true},
      {"1234567@", "`", false},  // '@' and '[' lie next to A-Z and are not letters
      {"123456[x", "{", false},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "xyz", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "XYZ[", false},
      {"abcdefgh\xc3\xa9", "ABC", true},  // a non-ASCII byte in the second eight
      {longText, "piano", true},
      {longText, "PIANOS", false},
      {"Degrees \xe2\x84\xaa", "k", true},  // KELVIN SIGN folds to k
      {"Long \xc5\xbf", "S", true},          // LATIN SMALL LETTER LONG S folds to s
      {"Stra\xc3\x9f" "e", "strasse", true}, // full folding of sharp s
      {"STRASSE", "stra\xc3\x9f" "e", true},
      {"Stra\xc3\x9f" "e", "strase", false},
      {"caf\xc3\xa9", "CAF", true},
      {"caf\xc3\xa9", "cafe", false},      // an accent is no case
      {"\xff piano", "piano", true},         // malformed UTF-8 text
      {"piano \xc3", "PIANO", true},
      {"\xed\xa0\x80 k", "K", true},
      {"\xed\xa0\x80 k", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.term);
    const TextFilter required(c.term);
    ASSERT_FALSE(required.passesAll());
    EXPECT_EQ(required.passes({c.text}), c.found);
    EXPECT_EQ(required.passes({"", "unrelated", c.text}), c.found);
    EXPECT_EQ(TextFilter("-" + c.term).passes({c.text}), !c.found);
  }
}

}  // namespace
}  // namespace qeth::app
