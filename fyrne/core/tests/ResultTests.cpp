/*
 * Pins how Error and Result behave as values: what text or payload they hold, what copying and
 * moving leaves behind, and which accessors throw. An Error is one of three alternatives, told by
 * kind(): 0 is text it owns, 1 is static text or an ErrorCode, 2 is a typed Any whose message is
 * looked up in the type database. Result passes such an Error along unchanged, also between
 * Results of different value types.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <variant>

#include "fyrne/Error.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/TypeDb.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

// A payload for the typed alternative. Its text must not show up in message(), which gives the
// registered type name instead.
struct InternalError {
  std::string detail;
};

// Serves only as the template argument that identifies the module to bindModule; no object of it
// is made.
struct ErrorModuleTag {};

using ResultTests = testing::TypeDbTest;

TEST_F(ResultTests, ErrorAlternatives) {
  const std::string text = "owned";
  const Error owned(text);
  EXPECT_EQ(owned.kind(), 0u);
  EXPECT_EQ(owned.message(), "owned");

  const Error fixed("Entity not found");
  EXPECT_EQ(fixed.kind(), 1u);
  EXPECT_EQ(fixed.message(), "Entity not found");

  const Error formatted("Failed to load application module: {}", "net");
  EXPECT_EQ(formatted.kind(), 0u);
  EXPECT_EQ(formatted.message(), "Failed to load application module: net");
  // The argument is formatted by Path's own rules, and a path of ".." counts as invalid, so the
  // placeholder word appears in place of the text.
  EXPECT_EQ(Error("Path {}", Path("..")).message(), "Path INVALID");

  // The format spec applies to the message as to a plain string: width 8 puts five spaces before
  // "abc", and precision 2 cuts it to "ab".
  EXPECT_EQ(fmt::format("[{:>8}]", Error("abc")), "[     abc]");
  EXPECT_EQ(fmt::format("[{:.2}]", Error("abc")), "[ab]");
  // Text errors answer payload() with an empty Any of invalid type, so a caller may ask without
  // looking at kind() first.
  EXPECT_TRUE(owned.payload().empty());
  EXPECT_FALSE(fixed.payload().type().isValid());
}

TEST_F(ResultTests, TypedPayloadsReportTheirRegisteredName) {
  db().bindModule<ErrorModuleTag>("common", [](TypeDb& typeDb) { typeDb.registerModel<InternalError>("InternalError"); });
  const Error typed(Any(InternalError{"disk"}));
  EXPECT_EQ(typed.kind(), 2u);
  EXPECT_EQ(typed.message(), "InternalError");
  EXPECT_EQ(typed.payload().tryGet<InternalError>()->detail, "disk");
  EXPECT_EQ(typed.payload().type().id, makeTypeId("common", "InternalError"));

  EXPECT_EQ(Error(Any()).message(), "Unknown error");

  // The move empties the inner Any but leaves the alternative at 2, so the source then reads just
  // like Error(Any()) above.
  Error source(Any(InternalError{"moved"}));
  const Error target(std::move(source));
  EXPECT_EQ(target.message(), "InternalError");
  EXPECT_EQ(source.kind(), 2u) << "a moved-from Error keeps its alternative";  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.message(), "Unknown error");
}

TEST_F(ResultTests, AMovedFromOwnedTextIsEmpty) {
  // A moved-from std::string is only promised to be valid, with unspecified content; this test
  // holds Error to an empty text.
  Error source(std::string("long enough to live on the heap, not in the small buffer"));
  const Error target = std::move(source);
  EXPECT_EQ(source.message(), "");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(target.message(), "long enough to live on the heap, not in the small buffer");
  Error fixed("static");
  const Error fixedTarget = std::move(fixed);
  EXPECT_EQ(fixed.message(), "static") << "a static text stays";  // NOLINT(bugprone-use-after-move)
}

// Two codes with the same text, so that a comparison by message would wrongly take one for the
// other.
inline constexpr ErrorCode kBrokenPipe{"Broken pipe"};
inline constexpr ErrorCode kAlsoBrokenPipe{"Broken pipe"};

// A code is told by its identity: not by the message, which another code or a plain text may share.
TEST_F(ResultTests, ErrorCodesAreToldByIdentityNotByMessage) {
  const Error coded(kBrokenPipe);
  EXPECT_EQ(coded.kind(), 1u);
  EXPECT_EQ(coded.message(), "Broken pipe");
  EXPECT_TRUE(coded.is(kBrokenPipe));
  EXPECT_FALSE(coded.is(kAlsoBrokenPipe));
  EXPECT_FALSE(Error("Broken pipe").is(kBrokenPipe));
  EXPECT_FALSE(Error(std::string("Broken pipe")).is(kBrokenPipe));
  EXPECT_EQ(coded, Error("Broken pipe")) << "equality compares the content only";

  // Formatting makes the text owned, kind 0 instead of 1, yet the code stays attached.
  const Error formatted(kBrokenPipe, "{} after {} bytes", kBrokenPipe.text, 12);
  EXPECT_EQ(formatted.kind(), 0u);
  EXPECT_EQ(formatted.message(), "Broken pipe after 12 bytes");
  EXPECT_TRUE(formatted.is(kBrokenPipe));

  Error copy = coded;
  EXPECT_TRUE(copy.is(kBrokenPipe));
  const Error moved = std::move(copy);
  EXPECT_TRUE(moved.is(kBrokenPipe));
  Error assigned("other");
  assigned = moved;
  EXPECT_TRUE(assigned.is(kBrokenPipe));
  assigned = Error("other");
  EXPECT_FALSE(assigned.is(kBrokenPipe)) << "assigning an error without a code drops the code";
  // The code must survive both conversions: from Error into Result<int>, and from there into a
  // Result of another value type.
  const Result<int> failed = formatted;
  const Result<Nothing> passedOn = failed;
  EXPECT_TRUE(passedOn.error().is(kBrokenPipe));
}

TEST_F(ResultTests, RaiseThrowsTheMessage) {
  try {
    Error("Broken {}", 7).raise();
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Broken 7");
  }
}

TEST_F(ResultTests, Success) {
  Result<int> result = 5;
  EXPECT_TRUE(result.hasValue());
  EXPECT_TRUE(static_cast<bool>(result));
  EXPECT_EQ(result.value(), 5);
  EXPECT_EQ(*result, 5);
  EXPECT_EQ(result.error().message(), "Result is not an error!");
  EXPECT_TRUE(result.error().payload().empty());
  EXPECT_FALSE(result.error().payload().type().isValid());
  try {
    (void)result.checkedError();
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Not an error");
  }
  const Result<Nothing> nothing;
  EXPECT_TRUE(nothing.hasValue());
  // std::string takes a string_view only through an explicit constructor, so Result has to make
  // this conversion itself.
  const Result<std::string> text = std::string_view("built from a view");
  EXPECT_EQ(text.value(), "built from a view");
}

TEST_F(ResultTests, Failure) {
  // A bare literal becomes the error, as static text, and not a value.
  const Result<int> result = "Unknown type";
  EXPECT_TRUE(result.hasError());
  EXPECT_FALSE(static_cast<bool>(result));
  EXPECT_EQ(result.error().kind(), 1u);
  // Both accessors refer to the same stored error; neither makes a copy.
  EXPECT_EQ(&result.checkedError(), &result.error());
  try {
    (void)result.value();
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unknown type");
  }
  const Result<int> formatted = Error("Code {}", 404);
  EXPECT_EQ(formatted.error().message(), "Code 404");
}

TEST_F(ResultTests, ResultOfNothingFromAnotherResult) {
  const Result<int> failed = Error("Code {}", 500);
  const Result<Nothing> copied = failed;
  ASSERT_TRUE(copied.hasError());
  EXPECT_EQ(copied.error(), failed.error());
  const Result<int> succeeded = 3;
  // A success converts too: the 3 is dropped and only the fact of success remains.
  const Result<Nothing> dropped = succeeded;
  EXPECT_TRUE(dropped.hasValue());
}

TEST_F(ResultTests, ResultOfAnyFromAMovedAny) {
  Any value(std::string("payload"));
  // The Any becomes the result's value itself, not an Any wrapped in another one, and it is moved,
  // which leaves the source empty.
  const Result<Any> result = std::move(value);
  EXPECT_EQ(result.value().tryConvert<std::string>(), "payload");
  EXPECT_TRUE(value.empty());  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace fyrne
