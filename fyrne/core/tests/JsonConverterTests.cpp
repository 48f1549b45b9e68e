/*
 * Checks how the core value types are written as JSON and read back, through the toJson and
 * fromJson entries of a type's function table and through the separate reader of indexed
 * MessagePack values. The fixture wraps these calls; both readers start from a default made by the
 * type's factory and turn the JSON library's exceptions into an error result, so that tables of
 * cases can compare values and messages. Each reading case runs through both readers and has to
 * end the same way. The death tests cover misuse that ends the process with an assertion: a value
 * of the wrong type, a frozen database and a database without the types.
 */
#include "fyrne/detail/CoreJsonConverters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/PackedDocument.h"
#include "support/SerializationFixture.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;

// The helpers go straight to the function pointers of a TypeInfo. write and read call them without
// a null check, so they take only types that have the entries; readPacked reports a type without a
// reader as an error.
class JsonConverterTest : public testing::SerializationTest {
protected:
  static Json write(const Any& value) {
    Json out;
    // The converter is picked by the type the Any itself reports, so the two match here. The death
    // test below pairs them wrongly on purpose.
    value.type().functions->toJson(value, out);
    return out;
  }

  // The converter's reading of `json` into a fresh default of `type`; the library's message
  // when it raises one.
  static Result<Any> read(const TypeInfo& type, const Json& json) {
    Any value = type.functions->factory();
    // Only the library's exceptions become an Error; any other exception leaves the helper and
    // fails the test.
    try {
      type.functions->fromJson(json, value);
    } catch (const Json::exception& exception) {
      return Error(std::string(exception.what()));
    }
    return value;
  }

  // The same reading of the MessagePack encoding of `json` through the type's reader of indexed
  // values.
  static Result<Any> readPacked(const TypeInfo& type, const Json& json) {
    const detail::PackedReader reader = detail::corePackedReader(type);
    if (reader == nullptr) {
      return Error("no reader of indexed values");
    }
    // The bytes are kept in a named local declared before the document, so they outlive it and the
    // values read from it.
    const std::vector<std::uint8_t> bytes = Json::to_msgpack(json);
    const std::unique_ptr<detail::PackedDocument> document = detail::PackedDocument::index(bytes);
    // A null document means the bytes were not indexed at all; the message of its own keeps that
    // apart from a failed conversion.
    if (document == nullptr) {
      return Error("not indexed");
    }
    Any value = type.functions->factory();
    try {
      reader(document->root(), value);
    } catch (const Json::exception& exception) {
      return Error(std::string(exception.what()));
    }
    return value;
  }
};

using JsonConverterTests = JsonConverterTest;
using JsonConverterDeathTest = JsonConverterTest;

// A type has all three entries or none: the first list expects both JSON functions and the indexed
// reader, the second expects null for each of them. Giving a type a converter therefore means
// providing both reading paths and moving the type to the first list.
TEST_F(JsonConverterTests, TheElevenCoreTypesCarryBothEntries) {
  const TypeInfo* converted[] = {&typeInfo<bool>(),   &typeInfo<int>(),         &typeInfo<unsigned int>(),
                                 &typeInfo<long long>(), &typeInfo<unsigned long long>(), &typeInfo<float>(),
                                 &typeInfo<double>(), &typeInfo<std::string>(), &typeInfo<Path>(),
                                 &typeInfo<TimePoint>(), &typeInfo<ByteSize>()};
  for (const TypeInfo* type : converted) {
    SCOPED_TRACE(type->fullName);
    EXPECT_NE(type->functions->toJson, nullptr);
    EXPECT_NE(type->functions->fromJson, nullptr);
    EXPECT_NE(detail::corePackedReader(*type), nullptr);
  }
  const TypeInfo* unconverted[] = {&typeInfo<std::string_view>(), &typeInfo<BinaryBlob>(), &typeInfo<LogLevel>(),
                                   &typeInfo<EntityId>(), &typeInfo<Any>()};
  for (const TypeInfo* type : unconverted) {
    SCOPED_TRACE(type->fullName);
    EXPECT_EQ(type->functions->toJson, nullptr);
    EXPECT_EQ(type->functions->fromJson, nullptr);
    EXPECT_EQ(detail::corePackedReader(*type), nullptr);
  }
}

TEST_F(JsonConverterTests, WrittenForms) {
  struct Case {
    const char* name;
    Any value;
    Json expected;
    Json::value_t kind;
  };
  // Writing can lose detail. A TimePoint keeps whole seconds only, so 1500 ms is written as 1, and
  // a time before 1970 is written as 0. A Float32 is widened to double, which turns 0.1F into
  // 0.10000000149011612. An invalid Path becomes null, and null reads back as an invalid Path.
  const Case cases[] = {
      {"Bool", Any(true), true, Json::value_t::boolean},
      {"Int32", Any(-3), -3, Json::value_t::number_integer},
      {"engaged optional Int32", Any(std::optional<int>(4)), 4, Json::value_t::number_integer},
      {"UInt32", Any(3U), 3U, Json::value_t::number_unsigned},
      {"Int64", Any(3LL), 3, Json::value_t::number_integer},
      {"UInt64", Any(ULLONG_MAX), ULLONG_MAX, Json::value_t::number_unsigned},
      {"Float32", Any(0.1F), 0.10000000149011612, Json::value_t::number_float},
      {"Float64", Any(0.1), 0.1, Json::value_t::number_float},
      {"String", Any(std::string("s")), "s", Json::value_t::string},
      {"Path", Any(Path("a\\b")), "a/b", Json::value_t::string},
      {"invalid Path", Any(Path()), nullptr, Json::value_t::null},
      {"TimePoint of whole seconds", Any(TimePoint{std::chrono::seconds{90}}), 90U, Json::value_t::number_unsigned},
      {"TimePoint with nanoseconds", Any(TimePoint{std::chrono::nanoseconds{90'000'000'001LL}}), 90U,
       Json::value_t::number_unsigned},
      {"TimePoint 1.5 s after 1970", Any(TimePoint{std::chrono::milliseconds{1500}}), 1U,
       Json::value_t::number_unsigned},
      {"TimePoint before 1970", Any(TimePoint{std::chrono::seconds{-1}}), 0U, Json::value_t::number_unsigned},
      {"ByteSize", Any(ByteSize(1024U)), 1024U, Json::value_t::number_unsigned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json written = write(c.value);
    EXPECT_EQ(written, c.expected);
    // The kind is checked separately because the library compares numbers across kinds: 3 equals
    // 3U, so an Int64 written as an unsigned number would pass the comparison above.
    EXPECT_EQ(written.type(), c.kind);
  }
}

// Numbers are checked, never cast: an integer type takes only an integer within its range, a
// floating-point type any number within its range; booleans are no numbers. Other kinds raise the library's
// type error.
TEST_F(JsonConverterTests, Reading) {
  struct Case {
    const char* name;
    const TypeInfo& type;
    Json json;
    // Holds the value a successful reading gives; nullopt means that the reading has to fail.
    std::optional<Any> expected;
    // Part of the expected message, which may stand anywhere in it; left empty for readings that
    // succeed.
    const char* error = "";
  };
  // For integers the value decides, not the JSON kind: an unsigned 5 is a valid Int64, while
  // 2^64-1 is out of range. The TimePoint bound matches a signed 64-bit count of nanoseconds,
  // whose largest value is 9223372036854775807: 9223372036 whole seconds fit, one more does not.
  const Case cases[] = {
      {"Int32 from 3.9", typeInfo<int>(), 3.9, std::nullopt, "type must be an integer within the range of Int32, but is 3.9"},
      {"Int32 from true", typeInfo<int>(), true, std::nullopt, "type must be number, but is boolean"},
      {"Int32 from a text", typeInfo<int>(), "3", std::nullopt, "type must be number, but is string"},
      {"UInt32 from -1", typeInfo<unsigned int>(), -1, std::nullopt, "within the range of UInt32, but is -1"},
      {"Int64 from an unsigned number", typeInfo<long long>(), 5U, Any(5LL)},
      {"Int64 from 2^64-1", typeInfo<long long>(), ULLONG_MAX, std::nullopt, "within the range of Int64"},
      {"UInt64 from -1", typeInfo<unsigned long long>(), -1, std::nullopt, "within the range of UInt64"},
      {"Float32 from 1", typeInfo<float>(), 1, Any(1.0F)},
      {"Float32 from its largest value", typeInfo<float>(), static_cast<double>(FLT_MAX), Any(FLT_MAX)},
      // An infinity would be written back as null, which no Float32 reads.
      {"Float32 from 1e39", typeInfo<float>(), 1e39, std::nullopt, "type must be a number within the range of Float32, but is 1e+39"},
      {"Float32 from -1e39", typeInfo<float>(), -1e39, std::nullopt, "within the range of Float32"},
      {"Float64 from 1e39", typeInfo<double>(), 1e39, Any(1e39)},
      {"Float64 from true", typeInfo<double>(), true, std::nullopt, "type must be number, but is boolean"},
      {"Float64 from null", typeInfo<double>(), nullptr, std::nullopt, "type must be number, but is null"},
      {"Bool from a number", typeInfo<bool>(), 1, std::nullopt, "type must be boolean, but is number"},
      {"String from a number", typeInfo<std::string>(), 1, std::nullopt, "type must be string, but is number"},
      {"Path from text", typeInfo<Path>(), "res:/a/./b", Any(Path("res:/a/b"))},
      {"Path from null", typeInfo<Path>(), nullptr, Any(Path())},
      {"TimePoint from seconds", typeInfo<TimePoint>(), 2, Any(TimePoint{std::chrono::seconds{2}})},
      {"TimePoint from the largest seconds", typeInfo<TimePoint>(), 9223372036LL,
       Any(TimePoint{std::chrono::seconds{9223372036LL}})},
      {"TimePoint from more seconds", typeInfo<TimePoint>(), 9223372037LL, std::nullopt,
       "whole seconds from 0 to 9223372036"},
      {"TimePoint from -1", typeInfo<TimePoint>(), -1, std::nullopt, "within the range of TimePoint"},
      {"TimePoint from 1.5", typeInfo<TimePoint>(), 1.5, std::nullopt, "within the range of TimePoint"},
      {"TimePoint from text", typeInfo<TimePoint>(), "1970-01-01T00:00:02.5Z",
       Any(TimePoint{std::chrono::milliseconds{2500}})},
      {"ByteSize from a number", typeInfo<ByteSize>(), 7, Any(ByteSize(7U))},
      {"ByteSize from -1", typeInfo<ByteSize>(), -1, std::nullopt, "within the range of ByteSize"},
      {"ByteSize from an object", typeInfo<ByteSize>(), Json::object(), std::nullopt,
       "type must be number, but is object"},
  };
  // Each case is read from the library's value and from the indexed MessagePack value alike.
  for (const Case& c : cases) {
    for (const bool packed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (packed ? ", indexed" : ""));
      Result<Any> value = packed ? readPacked(c.type, c.json) : read(c.type, c.json);
      if (c.expected) {
        // Stops the test on failure, since the lines below dereference the result.
        ASSERT_TRUE(value) << value.error().message();
        // Compares addresses, so both values have to refer to the same type description and not
        // merely to similar ones.
        EXPECT_EQ(&value->type(), &c.expected->type());
        EXPECT_TRUE(value->equals(*c.expected));
      } else {
        ASSERT_FALSE(value);
        // Both paths must word an error identically: an indexed reading is compared with a plain
        // reading of the same JSON, beyond the partial match below.
        EXPECT_EQ(value.error().message(), read(c.type, c.json).error().message());
        EXPECT_NE(value.error().message().find(c.error), std::string::npos) << value.error().message();
      }
    }
  }
  // Unlike a wrong kind or range, an unreadable time text raises no error: the reading succeeds
  // and leaves an empty Any. A caller that looks only at the result's success would take it for a
  // value, so empty() has to be checked as well.
  for (const bool packed : {false, true}) {
    Result<Any> noTime = packed ? readPacked(typeInfo<TimePoint>(), "yesterday") : read(typeInfo<TimePoint>(), "yesterday");
    ASSERT_TRUE(noTime);
    EXPECT_TRUE(noTime->empty()) << "a text that is no time point leaves the value empty";
  }
}

// The patterns contain the asserted expressions literally, so renaming castRes in the converters
// breaks them. Int32 tests a pointer and TimePoint a has_value(), hence the two different texts.
TEST_F(JsonConverterDeathTest, ValueHeldAsAnotherTypeEndsTheProcess) {
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        Json out;
        typeInfo<int>().functions->toJson(Any(std::string("x")), out);
      },
      ::testing::ExitedWithCode(1), "Assertion \"castRes != nullptr\" failed in CoreJsonConverters.cpp");
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        Json out;
        typeInfo<TimePoint>().functions->toJson(Any(std::string("x")), out);
      },
      ::testing::ExitedWithCode(1), "Assertion \"castRes.has_value\\(\\)\" failed in CoreJsonConverters.cpp");
}

// Freezing and resetting the database happen in the child process of each EXPECT_EXIT, so the
// second check and the tear-down still find the fixture's database as it was set up.
TEST_F(JsonConverterDeathTest, InstallingNeedsRegisteredTypesAndAnOpenDatabase) {
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        db().setFrozen(true);
        detail::installCoreJsonConverters(db());
      },
      ::testing::ExitedWithCode(1), "Assertion \"!isFrozen\\(\\)\" failed");
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        TypeDb::resetForTesting();
        detail::installCoreJsonConverters(db());
      },
      ::testing::ExitedWithCode(1), "Assertion \"type\" failed");
}

}  // namespace
}  // namespace fyrne
