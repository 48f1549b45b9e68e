/*
 * Checks how version texts are parsed, ordered and printed, and how HTTP status codes map to
 * reason phrases. The table tests name the failing row through SCOPED_TRACE. No state is shared,
 * so the tests can run in any order.
 */
#include "common/Version.h"

#include <gtest/gtest.h>

#include <string_view>

#include "common/HttpReasonPhrase.h"
#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common {
namespace {

TEST(VersionTest, ParsesThreeNumbersOrGivesZero) {
  struct Row {
    std::string_view text;
    Version expected;
  };
  // A row with {} expects 0.0.0, the same value a real "0.0.0" gives. One bad part discards the
  // whole text: "1.2.x" does not keep 1 and 2.
  const Row rows[] = {
      {"1.2.3", {1, 2, 3}},
      {"10.0.1", {10, 0, 1}},
      {"2.0.2-beta", {2, 0, 2}},
      {"0.0.0", {0, 0, 0}},
      {"1.2", {}},
      {"a.b.c", {}},
      {"", {}},
      {"1.2.x", {}},
      {"1..3", {}},
      {"1.2.99999999999", {}},
      {".1.2.3", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parseVersion(row.text), row.expected);
  }
}

TEST(VersionTest, OrdersNumericallyAndWritesThreeNumbers) {
  EXPECT_GT(parseVersion("10.0.1"), parseVersion("9.9.9"));
  // Compared as text, "1.10.0" would come before "1.2.3"; as numbers, 10 is above 2.
  EXPECT_LT(parseVersion("1.2.3"), parseVersion("1.10.0"));
  EXPECT_LT(parseVersion("1.2.3"), parseVersion("1.2.4"));
  EXPECT_EQ(parseVersion("2.0.2-beta"), parseVersion("2.0.2"));
  EXPECT_LT(parseVersion("garbage"), parseVersion("0.0.1")) << "an unreadable installed version is older";
  EXPECT_EQ(parseVersion("2.0.2").toString(), "2.0.2");
  EXPECT_EQ(Version{}.toString(), "0.0.0");
  EXPECT_EQ((Version{-1, 20, 300}).toString(), "-1.20.300");
}

TEST(HttpReasonPhraseTest, EveryListedStatusHasAPhrase) {
  int phrases = 0;
  for (const fyrne::net::HttpStatus& status : fyrne::net::kHttpStatuses) {
    SCOPED_TRACE(status.name);
    // The list also holds kInvalid, which has no phrase and stays out of the count.
    if (status.code == fyrne::net::HttpStatusCode::kInvalid) {
      EXPECT_EQ(httpReasonPhrase(status.code), "");
      continue;
    }
    EXPECT_FALSE(httpReasonPhrase(status.code).empty());
    EXPECT_EQ(httpReasonPhrase(status.code), httpReasonPhrase(static_cast<long long>(status.code)));
    ++phrases;
  }
  // Adding a status to the list or removing one changes this number.
  EXPECT_EQ(phrases, 62);

  struct Row {
    long long code;
    std::string_view phrase;
  };
  // Cut to 32 bits, the last code would become 200 and wrongly find "OK".
  const Row rows[] = {{418, "I'm a teapot"}, {413, "Content Too Large"}, {200, "OK"},
                      {511, "Network Authentication Required"}, {306, ""}, {0, ""}, {-404, ""}, {1000, ""},
                      {4294967296LL + 200LL, ""}};  // the last: 200 past 32 bits
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(httpReasonPhrase(row.code), row.phrase);
  }
}

}  // namespace
}  // namespace qeth::common
