// The list filters' text terms: an ASCII text and term are searched bytewise, which must give
// exactly what the caseless search gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/actions/catalog/detail/TextFilter.h"
#include "fyrne/Unicode.h"

namespace qeth::app {
namespace {

using actions::detail::TextFilter;

TEST(TextFilterTest, AsciiSearchAgreesWithTheCaselessSearch) {
  const std::string longText = std::string(300, 'x') + "Piano";
  struct Case {
    std::string text;
    std::string term;  // one word: the filter's only required term
  };
  const Case cases[] = {
      {"Grand Piano", "piano"},
      {"GRAND PIANO", "pIaNo"},
      {"Grand Piano", "grand"},
      {"Grand Piano", "piano2"},
      {"pian", "piano"},
      {"[Piano]", "]"},
      {"a@Z", "@z"},
      {"1234567@", "`"},  // '@' and '[' lie next to A-Z and are not letters
      {"123456[x", "{"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "xyz"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "XYZ["},
      {"abcdefgh\xc3\xa9", "ABC"},  // a non-ASCII byte in the second eight
      {longText, "piano"},
      {longText, "PIANOS"},
      {"Kelvin \xe2\x84\xaa", "k"},        // KELVIN SIGN folds to k
      {"Long \xc5\xbf", "S"},              // LATIN SMALL LETTER LONG S folds to s
      {"Stra\xc3\x9f" "e", "strasse"},     // full folding of sharp s
      {"STRASSE", "stra\xc3\x9f" "e"},
      {"caf\xc3\xa9", "CAF"},
      {"\xff piano", "piano"},             // malformed UTF-8 text
      {"piano \xc3", "PIANO"},
      {"\xed\xa0\x80 k", "K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.term);
    std::size_t start = 0;
    std::size_t end = 0;
    const bool expected = fyrne::unicode::searchNoCase(c.text, c.term, start, end);
    const TextFilter required(c.term);
    ASSERT_FALSE(required.passesAll());
    EXPECT_EQ(required.passes({c.text}), expected);
    EXPECT_EQ(required.passes({"", "unrelated", c.text}), expected);
    EXPECT_EQ(TextFilter("-" + c.term).passes({c.text}), !expected);
  }
}

}  // namespace
}  // namespace qeth::app
