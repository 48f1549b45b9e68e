/*
 * Checks how HttpStatusCode converts from and to text and integers through Any, and which values
 * its type information lists. Conversion into the enumeration accepts only listed codes, while an
 * unlisted code already held in a response can still be read out as its digits. The tests use the
 * registered types and send no request.
 */
#include "fyrne/net/HttpStatusCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/net/HttpResponse.h"
#include "support/NetTestHost.h"

namespace fyrne::net {
namespace {

class HttpStatusCodeTest : public test::NetActionTest {};

TEST_F(HttpStatusCodeTest, ConversionsIntoTheEnumeration) {
  struct Case {
    const char* trace;
    Any source;
    std::optional<HttpStatusCode> expected;
  };
  // Text may be a name, with or without the k and in either case, or a number that blanks precede
  // or a phrase follows. The last two rows are 2^32 + 200, whose low 32 bits are exactly 200: the
  // range must be checked before narrowing, or they would pass as kOK.
  const Case cases[] = {
      {"name", Any(std::string("kOK")), HttpStatusCode::kOK},
      {"name without k", Any(std::string("OK")), HttpStatusCode::kOK},
      {"name without k, other case", Any(std::string("ok")), HttpStatusCode::kOK},
      {"number", Any(std::string("200")), HttpStatusCode::kOK},
      {"number and phrase", Any(std::string("200 OK")), HttpStatusCode::kOK},
      {"number with leading blanks", Any(std::string("  404")), HttpStatusCode::kNotFound},
      {"unlisted number", Any(std::string("299")), std::nullopt},
      {"no number", Any(std::string("abc")), std::nullopt},
      {"empty", Any(std::string()), std::nullopt},
      {"signed text", Any(std::string("-1")), std::nullopt},
      {"Int32", Any(404), HttpStatusCode::kNotFound},
      {"UInt32", Any(404U), HttpStatusCode::kNotFound},
      {"Int64", Any(404LL), HttpStatusCode::kNotFound},
      {"UInt64", Any(404ULL), HttpStatusCode::kNotFound},
      {"unlisted 306", Any(306), std::nullopt},
      {"negative", Any(-1), std::nullopt},
      {"negative 64-bit", Any(-1LL), std::nullopt},
      {"above 32 bits, would truncate to 200", Any(4294967296ULL + 200ULL), std::nullopt},
      {"above 32 bits, signed", Any(4294967296LL + 200LL), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Both sides are optionals, so nullopt means the conversion must be refused.
    EXPECT_EQ(c.source.tryConvert<HttpStatusCode>(), c.expected);
  }
}

TEST_F(HttpStatusCodeTest, ConversionsOutOfTheEnumeration) {
  EXPECT_EQ(Any(HttpStatusCode::kNotFound).tryConvert<std::string>(), "kNotFound");
  EXPECT_EQ(Any(HttpStatusCode::kNotFound).tryConvert<long long>(), 404LL);

  HttpResponse response;
  // 299 is not listed, so converting to the enumeration would refuse it; the cast puts it there
  // anyway, as a server may answer with any number.
  response.statusCode = static_cast<HttpStatusCode>(299);
  const Any status = typeInfo<HttpResponse>().getField("statusCode").functions->getter(Any(response));
  EXPECT_EQ(status.tryConvert<std::string>(), "299");
  // The name lookup itself gives an empty string for 299; the digits appear only in the conversion
  // to text above.
  EXPECT_EQ(typeInfo<HttpStatusCode>().functions->getEnumName(299), "");
  EXPECT_EQ(typeInfo<HttpStatusCode>().functions->getEnumName(418), "kImATeapot");
}

TEST_F(HttpStatusCodeTest, EnumValuesListTheRegistryInOrder) {
  const std::vector<std::uint32_t>& values = typeInfo<HttpStatusCode>().functions->getEnumValues();
  // Also protects the iterator arithmetic below, which needs at least three values.
  ASSERT_EQ(values.size(), 63U);
  EXPECT_EQ((std::vector<std::uint32_t>(values.begin(), values.begin() + 3)), (std::vector<std::uint32_t>{0, 100, 101}));
  EXPECT_EQ((std::vector<std::uint32_t>(values.end() - 3, values.end())), (std::vector<std::uint32_t>{508, 510, 511}));
  // Numbers lying between listed codes, checked one by one because the count and both ends could
  // be right with a wrong value in the middle.
  for (std::uint32_t missing : {306U, 419U, 420U, 427U, 430U, 509U}) {
    EXPECT_EQ(std::count(values.begin(), values.end(), missing), 0) << missing;
  }
}

}  // namespace
}  // namespace fyrne::net
