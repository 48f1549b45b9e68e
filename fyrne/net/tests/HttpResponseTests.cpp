/*
 * Builds HttpResponse objects by hand and checks how their bodies are parsed, with no server or
 * transfer involved. The content type header picks the parser, JSON or form, and the target is a
 * type registered in the type database or a plain dictionary. The fixture therefore registers the
 * net module and a few small test models before any test runs. Refusals are checked by their
 * message, since callers get an error result and not an exception.
 */
#include "fyrne/net/HttpResponse.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/net/NetModule.h"
#include "support/TypeDbFixture.h"

namespace fyrne::net {
namespace {

struct TextPair {
  std::string a;
  std::string b;
};
// One field more than TextPair, so a form carrying just a and b leaves the required c without a
// value.
struct TextTriple {
  std::string a;
  std::string b;
  std::string c;
};
// The int field shows that form values arrive as text and are not converted to numbers on the way
// into a field.
struct TextAndNumber {
  std::string a;
  int n = 0;
};
// Has no content because it only serves as the template argument under which the test models are
// bound as a module of their own.
struct TestTypesTag {};

class HttpResponseTest : public fyrne::testing::TypeDbTest {
protected:
  // The base fixture is set up first, then the core types, then the two modules. The models must
  // be registered before a test asks for their type information.
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    db().bindModule<NetModule>("net", [](TypeDb& typeDb) { NetModule::bindTypes(typeDb); });
    db().bindModule<TestTypesTag>("nettest", [](TypeDb& typeDb) {
      // The field names given here are the keys looked up in the body, and a field that is not
      // bound could not be filled from it.
      typeDb.registerModel<TextPair>("TextPair", [](TypeBuilder<TextPair>& t) {
        t.bindField<&TextPair::a>("a");
        t.bindField<&TextPair::b>("b");
      });
      typeDb.registerModel<TextTriple>("TextTriple", [](TypeBuilder<TextTriple>& t) {
        t.bindField<&TextTriple::a>("a");
        t.bindField<&TextTriple::b>("b");
        t.bindField<&TextTriple::c>("c");
      });
      typeDb.registerModel<TextAndNumber>("TextAndNumber", [](TypeBuilder<TextAndNumber>& t) {
        t.bindField<&TextAndNumber::a>("a");
        t.bindField<&TextAndNumber::n>("n");
      });
    });
  }

  // An empty content type leaves the header out altogether instead of storing an empty one, which
  // is how the cases without a content type are made. The key is stored in lower case.
  static HttpResponse response(std::string_view contentType, std::string_view body) {
    HttpResponse result;
    if (!contentType.empty()) {
      result.headers["content-type"] = std::string(contentType);
    }
    result.body.assign(body.begin(), body.end());
    return result;
  }
};

TEST_F(HttpResponseTest, BodiesIntoRegisteredTypes) {
  struct Case {
    const char* trace;
    std::string_view contentType;
    std::string_view body;
    const TypeInfo& type;
    std::string_view error;  // empty: success
    std::string_view a;
    std::string_view b;
  };
  // In a form, + is a blank and %2B a plus sign, so b=x+y%2Bz reads as "x y+z". Pairs may come in
  // any order, and a key without a field, such as extra, is ignored. For JSON, a charset after
  // application/json is accepted, but text/json is refused even though the body itself is valid.
  const Case cases[] = {
      {"JSON with a charset", "application/json; charset=utf-8", R"({"a":"x","b":"y"})", typeInfo<TextPair>(), "", "x",
       "y"},
      {"JSON without a content type", "", R"({"a":"x","b":"y"})", typeInfo<TextPair>(), "Unsupported content type", "", ""},
      {"JSON under another type", "text/json", R"({"a":"x","b":"y"})", typeInfo<TextPair>(),
       "Unsupported content type", "", ""},
      {"form", "application/x-www-form-urlencoded", "a=1&b=two", typeInfo<TextPair>(), "", "1", "two"},
      {"form with blanks and escapes", "application/x-www-form-urlencoded", "b=x+y%2Bz&a=%C3%A4&extra=1",
       typeInfo<TextPair>(), "", "\xC3\xA4", "x y+z"},
      {"form missing a required field", "application/x-www-form-urlencoded", "a=1&b=two", typeInfo<TextTriple>(),
       "Non-optional field is missing", "", ""},
      {"form into an enumeration", "application/x-www-form-urlencoded", "a=1", typeInfo<HttpStatusCode>(),
       "Unsupported type", "", ""},
      {"form value for a number", "application/x-www-form-urlencoded", "a=1&n=5", typeInfo<TextAndNumber>(),
       "Setter failed", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    Result<Any> parsed = response(c.contentType, c.body).parseBody(c.type);
    if (!c.error.empty()) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().message(), c.error);
      // Failing cases stop here, which matters because some of them aim at types other than
      // TextPair.
      continue;
    }
    ASSERT_TRUE(parsed) << parsed.error().message();
    // The rows that succeed all parse into TextPair, so one cast serves them; a new successful row
    // with another type would fail at the null check.
    const TextPair* pair = parsed->tryGet<TextPair>();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->a, c.a);
    EXPECT_EQ(pair->b, c.b);
  }
}

TEST_F(HttpResponseTest, TypedFormAndJsonSyntaxErrors) {
  Result<TextPair> typed = response("application/json", R"({"a":"1","b":"2"})").parseBody<TextPair>();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->b, "2");
  // The text ends right after the colon, so the parser runs out of input. Only part of the message
  // is compared, as the rest may describe the position.
  Result<TextPair> broken = response("application/json", R"({"a":)").parseBody<TextPair>();
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message().find("parse error"), std::string_view::npos) << broken.error().message();
}

TEST_F(HttpResponseTest, BodiesIntoDictionaries) {
  Result<Dictionary<Any>> json = response("application/json", R"({"error":"invalid_grant","n":2})").parseBodyToDictionary();
  ASSERT_TRUE(json) << json.error().message();
  // The value is read through a conversion and compared as an optional, so a value that cannot be
  // converted fails the check instead of crashing the test.
  EXPECT_EQ(json->find("error")->value.tryConvert<std::string>(), "invalid_grant");

  // A null member is an absent one, as servers write it, at any depth: the rest still reads.
  Result<Dictionary<Any>> nulls =
      response("application/json", R"({"error":"invalid_grant","error_description":null,"more":{"uri":null,"n":1}})")
          .parseBodyToDictionary();
  ASSERT_TRUE(nulls) << nulls.error().message();
  EXPECT_EQ(nulls->find("error")->value.tryConvert<std::string>(), "invalid_grant");
  // The key itself must be gone; a present key with an empty value would not pass.
  EXPECT_FALSE(nulls->contains("error_description"));
  // A nested object becomes a dictionary of the same kind, so the rule for null members can be
  // checked one level down.
  const auto* more = nulls->find("more")->value.tryGet<Dictionary<Any>>();
  ASSERT_NE(more, nullptr);
  EXPECT_FALSE(more->contains("uri"));
  EXPECT_EQ(more->find("n")->value.tryConvert<int>(), 1);

  Result<Dictionary<Any>> form = response("application/x-www-form-urlencoded", "code=a%20b&state=").parseBodyToDictionary();
  ASSERT_TRUE(form);
  // "state=" counts as a key with empty text and is not dropped, hence two entries. The assertion
  // stops the test before the lookups below if the count is wrong.
  ASSERT_EQ(form->size(), 2U);
  EXPECT_EQ(*form->find("code")->value.tryGet<std::string>(), "a b");
  EXPECT_EQ(*form->find("state")->value.tryGet<std::string>(), "");

  struct Failure {
    const char* trace;
    std::string_view contentType;
    std::string_view body;
    std::string_view error;
  };
  // The last row has a body that would parse as an empty object, so its error comes from the
  // missing content type alone.
  const Failure failures[] = {
      {"a JSON array", "application/json", "[1,2]", "Failed to unserialize Dictionary from array"},
      {"no JSON at all", "application/json", "not json", "Invalid data, expected container"},
      {"no content type", "", "{}", "Unsupported content type"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.trace);
    Result<Dictionary<Any>> parsed = response(f.contentType, f.body).parseBodyToDictionary();
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), f.error);
  }
}

}  // namespace
}  // namespace fyrne::net
