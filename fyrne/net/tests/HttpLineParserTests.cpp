/*
 * Checks the parsers for HTTP status lines, header lines and length values against tables of
 * inputs and expected results. Malformed input is reported by an empty optional, so the loops over
 * lines compare presence first and contents after that.
 */
#include "fyrne/net/HttpLineParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace fyrne::net {
namespace {

TEST(HttpLineParserTests, StatusLines) {
  struct Case {
    std::string_view line;
    std::optional<std::string> version;
    int status;
  };
  // A line must end in CRLF, begin with HTTP/ and carry a numeric status. An empty reason phrase
  // is accepted, as in the HTTP/2 row. The 20-digit status is too large for an int and is refused,
  // not clamped.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n", "HTTP/1.1", 200},
      {"HTTP/2 200 \r\n", "HTTP/2", 200},
      {"HTTP/1.1 103 Early Hints\r\n", "HTTP/1.1", 103},
      {"HTTP/1.1 200 OK\n", std::nullopt, 0},
      {"FTP/1.0 200 OK\r\n", std::nullopt, 0},
      {"HTTP/1.1 abc\r\n", std::nullopt, 0},
      {"HTTP/1.1\r\n", std::nullopt, 0},
      {"HTTP/1.1 99999999999999999999\r\n", std::nullopt, 0},
      {"HTT", std::nullopt, 0},
      {"\r\n", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const std::optional<StatusLine> parsed = parseStatusLine(c.line);
    // Ends the whole test at the first mismatch, so later rows do not run. Past this point
    // c.version holds a value whenever parsed does.
    ASSERT_EQ(parsed.has_value(), c.version.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->version, *c.version);
      EXPECT_EQ(parsed->status, c.status);
    }
  }
}

TEST(HttpLineParserTests, HeaderLines) {
  struct Case {
    std::string_view line;
    std::optional<std::string> name;
    std::string value;
  };
  const Case cases[] = {
      {"Content-Type: text/html\r\n", "content-type", "text/html"},
      {"CONTENT-LENGTH:42\r\n", "content-length", "42"},
      {"X-A:b\r\n", "x-a", "b"},
      {"X-Tab:\t \tv w \r\n", "x-tab", "v w "},
      {"X-Empty:\r\n", "x-empty", ""},
      {"Location: http://h/p?a=1\r\n", "location", "http://h/p?a=1"},
      {"\r\n", std::nullopt, ""},
      {"X-No-Cr: v\n", std::nullopt, ""},
      {"no colon\r\n", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const std::optional<HeaderLine> parsed = parseHeaderLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.name.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->name, *c.name);
      EXPECT_EQ(parsed->value, c.value);
    }
  }
}

TEST(HttpLineParserTests, LengthsFromContentLengthAndContentRange) {
  struct Case {
    std::string_view value;
    std::optional<long long> length;
    std::optional<long long> rangeTotal;
    std::optional<long long> rangeStart;
  };
  const Case cases[] = {
      {"42", 42, std::nullopt, std::nullopt},
      {"42 \t", 42, std::nullopt, std::nullopt},
      {"0", 0, std::nullopt, std::nullopt},
      {"9223372036854775807", 9223372036854775807LL, std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt, std::nullopt},
      {"4x", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"bytes 0-9/1000", std::nullopt, 1000, 0},
      {"BYTES 990-999/1000", std::nullopt, 1000, std::nullopt},
      {"bytes */1000", std::nullopt, 1000, std::nullopt},
      {"bytes 0-9/*", std::nullopt, std::nullopt, 0},
      {"bytes 0-9", std::nullopt, std::nullopt, 0},
      {"bytes=500-", std::nullopt, std::nullopt, 500},
      {"bytes 9223372036854775807-9223372036854775807/*", std::nullopt, std::nullopt, 9223372036854775807LL},
      {"bytes 9223372036854775808-9223372036854775808/*", std::nullopt, std::nullopt, std::nullopt},
      {"bytes -5-10/20", std::nullopt, 20, std::nullopt},
      {"bytes +5-10/20", std::nullopt, 20, std::nullopt},
      {"bytes 5", std::nullopt, std::nullopt, std::nullopt},
      {"items 0-9/1000", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value));
    // Each value goes through all three parsers, so a row also shows which of them must refuse it.
    // nullopt differs from 0 here, which keeps a length of "0" apart from an unreadable "4x".
    EXPECT_EQ(parseContentLength(c.value), c.length);
    EXPECT_EQ(parseContentRangeTotal(c.value), c.rangeTotal);
    EXPECT_EQ(parseContentRangeStart(c.value), c.rangeStart);
  }
}

}  // namespace
}  // namespace fyrne::net
