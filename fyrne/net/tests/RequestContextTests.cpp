/*
 * Tests the parts that prepare and measure a transfer, without making one: building and parsing
 * query strings, escaping, turning headers into a libcurl list, and smoothing the transfer speed.
 * The contexts are built from a null pointer, which is enough for the calls made here. Query
 * values start as Any and must have a text form, and headers are checked before they reach
 * libcurl.
 */
#include "fyrne/net/detail/RequestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/net/UrlEscape.h"
#include "fyrne/net/detail/Transfer.h"
#include "fyrne/net/detail/TransferSpeed.h"
#include "support/TypeDbFixture.h"

namespace fyrne::net::detail {
namespace {

class RequestContextTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
  }
};

TEST_F(RequestContextTest, QueryStrings) {
  RequestContext context(nullptr);
  Dictionary<Any> parameters;
  parameters["b"] = Any(std::string("x y"));
  parameters["a"] = Any(std::string("1&2"));
  // Keys come out sorted, and an & inside a value is escaped so that it cannot start a new pair:
  // "1&2" becomes 1%262, which is %26 followed by the 2.
  EXPECT_EQ(context.buildQueryString(parameters).value(), "a=1%262&b=x%20y");

  Dictionary<Any> typed;
  typed["n"] = Any(42);
  // An optional is written as the value it holds, and these four characters need no escaping in a
  // URL.
  typed["opt"] = Any(std::optional<std::string>("~-._"));
  EXPECT_EQ(context.buildQueryString(typed).value(), "n=42&opt=~-._");
  EXPECT_EQ(context.buildQueryString({}).value(), "");

  Dictionary<Any> opaque;
  // A dictionary cannot be written as one value. The whole query is refused, and the message names
  // the parameter, instead of leaving it out silently.
  opaque["nested"] = Any(Dictionary<Any>{});
  Result<std::string> refused = context.buildQueryString(opaque);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Parameter \"nested\" has no text form");

  EXPECT_EQ(appendQuery("http://h/p", ""), "http://h/p");
  EXPECT_EQ(appendQuery("http://h/p", "a=1"), "http://h/p?a=1");
  // An address that already has a query is continued with &, since a second ? would become part of
  // the value of x.
  EXPECT_EQ(appendQuery("http://h/p?x=0", "a=1"), "http://h/p?x=0&a=1");
}

TEST_F(RequestContextTest, ParsingQueryStrings) {
  struct Case {
    std::string_view text;
    std::vector<std::pair<std::string, std::string>> pairs;  // in key order
  };
  // Text up to the first ? is skipped if there is one. A pair is split at its first =, so x=1=2
  // gives x the value "1=2". A repeated key keeps its last value. An empty piece between two &
  // signs gives an entry with an empty key, but an & at the end adds nothing.
  const Case cases[] = {
      {"scheme://h/p?code=a%20b&state=", {{"code", "a b"}, {"state", ""}}},
      {"a=1&&b=2", {{"", ""}, {"a", "1"}, {"b", "2"}}},
      {"a+b%2Bc", {{"a b+c", ""}}},
      {"k=a+b%2Bc", {{"k", "a b+c"}}},
      {"a=1&a=2&", {{"a", "2"}}},
      {"?x=1=2", {{"x", "1=2"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& entry : parseQueryString(c.text)) {
      pairs.emplace_back(entry.key, entry.value);
    }
    EXPECT_EQ(pairs, c.pairs);
  }
  EXPECT_EQ(escapeUrlComponent("a b/ä"), "a%20b%2F%C3%A4");
  // Here + stays a plus sign; only parseQueryString reads it as a blank, so the two are not
  // interchangeable.
  EXPECT_EQ(unescapeUrlComponent("a+b%2F"), "a+b/");
}

TEST_F(RequestContextTest, HeaderListsRefuseWhatWouldBreakTheRequest) {
  // The same text is expected for all refusals, including an empty name or a colon in the name,
  // where no line end is involved.
  const std::string_view message = "Headers must not be CRLF terminated";
  struct Case {
    const char* trace;
    std::string name;
    std::string value;
  };
  const Case refused[] = {
      {"value ending in CR LF", "X-A", "abc\r\n"},
      {"value with a line feed", "X-A", "a\nb"},
      {"value with a lone carriage return", "X-A", "abc\r"},
      {"value with a NUL", "X-A", std::string("a\0b", 3)},
      {"empty name", "", "v"},
      {"name with a colon", "X-A: y", "v"},
      {"name with a line feed", "X-A\nY", "v"},
      {"name with a NUL", std::string("X\0A", 3), "v"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.trace);
    RequestContext context(nullptr);
    Dictionary<std::string> headers;
    // A valid header beside the bad one shows that a single bad entry refuses the whole list.
    headers["X-Fine"] = "ok";
    headers[c.name] = c.value;
    Result<curl_slist*> list = context.buildHeaderList(headers);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message(), message);
  }

  RequestContext context(nullptr);
  Dictionary<std::string> headers;
  // A tab is a control character too, but it is allowed inside a value, unlike CR, LF and NUL.
  headers["X-B"] = "two words\tand a tab";
  headers["X-A"] = "";
  Result<curl_slist*> list = context.buildHeaderList(headers);
  ASSERT_TRUE(list);
  std::vector<std::string> lines;
  for (const curl_slist* item = *list; item != nullptr; item = item->next) {
    lines.emplace_back(item->data);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"X-A: ", "X-B: two words\tand a tab"}));
}

TEST(TransferSpeedTests, SmoothingSteps) {
  struct Step {
    double seconds;
    long long downloaded;
    long long uploaded;
    std::uint64_t download;
    std::uint64_t upload;
  };
  // One window is a second: a step of a full window takes the new rate whole, shorter steps
  // move part of the way, and a quiet time of two windows or more brings the speed to 0.
  const Step steps[] = {
      {0.0, 0, 0, 0, 0},           // no time passed: nothing changes
      {1.0, 1000, 200, 1000, 200},
      {1.0, 5000, 500, 1000, 200},  // dt 0: nothing changes
      {1.5, 2000, 200, 1500, 100},  // half a window at 2000/s and 0/s: half way
      {2.0, 2000, 200, 1500, 100},  // no bytes, less than two windows: nothing changes
      {4.0, 2000, 200, 0, 0},       // 2.5 s without bytes: both to 0
      {4.25, 2250, 200, 250, 0},
  };
  // One object takes all the steps, so each expected speed builds on the last. Samples that change
  // nothing are not remembered: the step at 1.5 s counts 1000 new bytes from the 1000 seen first,
  // not from the 5000, and the quiet time at 4.0 s runs from 1.5 s. The last step has 250 bytes in
  // 0.25 s, a rate of 1000/s, and moves a quarter of the way from 0, to 250.
  TransferSpeed speed;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.seconds);
    speed.sample(step.seconds, step.downloaded, step.uploaded);
    EXPECT_EQ(speed.downloadBps(), step.download);
    EXPECT_EQ(speed.uploadBps(), step.upload);
  }
}

}  // namespace
}  // namespace fyrne::net::detail
