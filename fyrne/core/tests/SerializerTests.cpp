/*
 * Drives Serializer through whole round trips: a value becomes a JSON document, travels as text or
 * in a binary encoding, and must come back equal in both type and value. The annotated form writes
 * type ids next to the values, so a document can be read without a declared type; the plain form
 * leaves the types to the caller and loses some of them inside an Any. The other tests pin the
 * exact output, the error texts, and the limits on numbers and nesting. Types and the database
 * they are registered in come from the fixture.
 */
#include "fyrne/Serializer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Nothing.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/detail/ValueSerializer.h"
#include "support/SerializationFixture.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;
using testing::Colour;
using testing::Empty;
using testing::Everything;
using testing::HiddenCache;
using testing::NamedRecord;
using testing::Outer;
using testing::Settings;

// The encodings that the round trips loop over. Traces there show the bare number, not a name.
constexpr int kFormats[] = {BinaryFormat::kBson, BinaryFormat::kBjData, BinaryFormat::kCbor,
                            BinaryFormat::kMessagePack, BinaryFormat::kUbjson};

// The helpers are static so that the lambdas in the case tables can call them without capturing
// the fixture.
class SerializerTest : public testing::SerializationTest {
protected:
  static Serializer plain() { return Serializer{}; }
  // Differs from plain() in the mode alone: hidden fields are still left out and missing fields
  // are still errors.
  static Serializer annotated() {
    Serializer serializer;
    serializer.mode = Serializer::kAnnotated;
    return serializer;
  }

  // The serializer takes documents by unique_ptr, so a literal document has to be put on the heap
  // first.
  static std::unique_ptr<Json> document(Json json) { return std::make_unique<Json>(std::move(json)); }

  // The text of the error, or "<success>".
  template <typename T>
  static std::string message(const Result<T>& result) {
    // An unexpected success yields a text that matches no error, so the comparison fails and shows
    // what happened.
    return result ? std::string("<success>") : std::string(result.error().message());
  }

  // Writes the value, carries the document as JSON text and reads it back.
  static Result<Any> throughText(const Serializer& serializer, const Any& value) {
    auto written = serializer.toJson(value);
    if (!written) {
      return written.error();
    }
    auto text = Serializer::dumpJson(*written, false);
    auto parsed = Serializer::parseJson(*text);
    // The type is taken from the original value because a plain document does not name it.
    return serializer.fromJson(*parsed, value.type());
  }

  // Writes the value, carries the document in a binary encoding and reads it back.
  static Result<Any> throughBinary(const Serializer& serializer, const Any& value, int format) {
    auto written = serializer.toJson(value);
    if (!written) {
      return written.error();
    }
    auto bytes = Serializer::encodeBinary(*written, format);
    if (!bytes) {
      // A refusal by the encoding is handed back rather than reported here: the caller expects one
      // for unsigned numbers that BSON cannot hold.
      return bytes.error();
    }
    auto decoded = Serializer::decodeBinary(*bytes, format);
    if (!decoded) {
      return decoded.error();
    }
    // Comparing the documents before reading tells a fault of the encoding from a fault of the
    // reader. This has to be EXPECT, since GoogleTest's ASSERT macros only compile in functions
    // that return void.
    EXPECT_EQ(**decoded, **written) << "decoding gives back the document that was encoded";
    return serializer.fromJson(*decoded, value.type());
  }

  static void expectSame(const Result<Any>& read, const Any& expected) {
    // ASSERT leaves only this helper, not the calling test, so the remaining cases of a table
    // still run.
    ASSERT_TRUE(read) << read.error().message();
    // Types are compared by the address of their TypeInfo. An Int64 2 that came back as an Int32 2
    // fails here, whatever equals() makes of the numbers.
    EXPECT_EQ(&read->type(), &expected.type()) << read->type().fullName;
    EXPECT_TRUE(read->equals(expected));
  }
};

using SerializerTests = SerializerTest;
using SerializerDeathTest = SerializerTest;

// Every core type, at its edges, written in both forms, carried as text and in all five
// encodings, and read back as the same type and value. Plain documents carry no types, so
// containers of Any come back in the plain form only as the types JSON gives by itself; BSON
// has no unsigned 64-bit integer and no top-level value other than an object.
TEST_F(SerializerTests, CoreValuesReadBackUnchanged) {
  typeInfo<Dictionary<std::string>>();  // registers the specialization, as a field binding would
  struct Case {
    const char* name;
    Any value;
    // False where the plain form cannot give the types back. Any(0.5F) is written as 0.5 and read
    // as Float64, and Any(2LL) is written as 2 and read as Int32.
    bool plainExact = true;
    // False for values above 9223372036854775807, the largest number BSON's signed 64-bit integer
    // holds; 2^63 is the first one beyond it.
    bool bsonFits = true;
  };
  // The time points are whole seconds because the plain form drops fractions. 9,223,372,036
  // seconds is the last whole second whose nanoseconds still fit a signed 64-bit count.
  const std::vector<Case> cases = {
      {"Bool", Any(true)},
      {"Int32 min", Any(INT_MIN)},
      {"Int32 max", Any(INT_MAX)},
      {"UInt32 max", Any(UINT_MAX)},
      {"Int64 min", Any(LLONG_MIN)},
      {"Int64 max", Any(LLONG_MAX)},
      {"UInt64 2^63", Any(1ULL << 63), true, false},
      {"UInt64 max", Any(ULLONG_MAX), true, false},
      {"Float32 0.1", Any(0.1F)},
      {"Float32 max", Any(-FLT_MAX)},
      {"Float32 denormal", Any(FLT_TRUE_MIN)},
      {"Float64 0.1", Any(0.1)},
      {"Float64 denormal", Any(4.9406564584124654e-324)},
      {"Float64 max", Any(DBL_MAX)},
      {"String empty", Any(std::string())},
      {"String UTF-8", Any(std::string("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5 \"quoted\"\n"))},
      {"Path", Any(Path("res:/app.fgui"))},
      {"Path invalid", Any(Path())},
      {"TimePoint epoch", Any(nanoseconds(0))},
      {"TimePoint whole seconds", Any(nanoseconds(1'700'000'000'000'000'000LL))},
      {"TimePoint largest whole second", Any(nanoseconds(9'223'372'036'000'000'000LL))},
      {"ByteSize max", Any(ByteSize(ULLONG_MAX)), true, false},
      {"BinaryBlob empty", Any(BinaryBlob{})},
      {"BinaryBlob", Any(BinaryBlob{0, 255, 7, 128})},
      {"LogLevel", Any(LogLevel::kWarning)},
      {"ObserverScope", Any(ObserverScope::kChildren)},
      {"EntityId", Any(EntityId{4294967294U})},
      {"TypeId", Any(TypeId{0x80000001U})},
      {"Enum of the test module", Any(Colour::kGreen)},
      {"Array of Any", Any(Array<Any>{Any(1), Any(0.5F), Any(std::string("x")), Any(Array<Any>{Any(2LL)})}), false},
      {"Dictionary of Any", Any([] {
         // In the plain form "b" would come back as a String and UINT_MAX, 4294967295, as Int64,
         // so this case is checked in the annotated form only.
         Dictionary<Any> dictionary;
         dictionary["b"] = Any(Path("x/y"));
         dictionary["a"] = Any(UINT_MAX);
         return dictionary;
       }()),
       false},
      {"Int64Array", Any(Array<long long>{LLONG_MIN, 0, LLONG_MAX})},
      {"StringDictionary", Any([] {
         // Unlike the dictionary of Any, this one declares its element type, so the plain form can
         // restore it exactly.
         Dictionary<std::string> dictionary;
         dictionary["k"] = "v";
         return dictionary;
       }())},
      {"Record with every core type", Any(naturalRecord())},
      {"Record with typed Any members", Any(richRecord()), false},
      {"Empty record", Any(Empty{})},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSame(throughText(annotated(), c.value), c.value);
    for (int format : kFormats) {
      SCOPED_TRACE(format);
      Result<Any> read = throughBinary(annotated(), c.value, format);
      // The refusal is itself checked: a value that BSON cannot hold must fail with this error and
      // must not arrive wrapped to a negative number.
      if (format == BinaryFormat::kBson && !c.bsonFits) {
        EXPECT_NE(message(read).find("cannot be represented by BSON as it does not fit int64"), std::string::npos)
            << message(read);
        continue;
      }
      expectSame(read, c.value);
    }
    if (!c.plainExact) {
      continue;
    }
    expectSame(throughText(plain(), c.value), c.value);
    // BSON needs an object at the top. An annotated document is one through its envelope, while a
    // plain one may be a bare number, text or array.
    const bool plainIsObject = (*plain().toJson(c.value))->is_object();
    for (int format : kFormats) {
      SCOPED_TRACE(format);
      if (format == BinaryFormat::kBson && (!plainIsObject || !c.bsonFits)) {
        continue;
      }
      expectSame(throughBinary(plain(), c.value, format), c.value);
    }
  }
}

// One binary encoding: its number and the decoder script's name for it.
struct BinaryEncoding {
  // Handed to encodeBinary, while the name below goes to the decoder script; the two must mean the
  // same encoding.
  int format;
  const char* name;
};

// Names each test instance after its encoding instead of its index, so the names must be unique
// and made of characters GoogleTest accepts in test names.
std::string encodingName(const ::testing::TestParamInfo<BinaryEncoding>& test) { return test.param.name; }
// GoogleTest finds this function by argument-dependent lookup. Without it the struct would be
// printed as raw bytes, pointer included.
void PrintTo(const BinaryEncoding& encoding, std::ostream* out) { *out << encoding.name; }

// The base fixture is not parameterized, so the parameter interface is added by a second base
// class.
class SerializerDecoderTest : public SerializerTest, public ::testing::WithParamInterface<BinaryEncoding> {};

// Each encoding, read by a decoder that shares no code with the JSON library, gives back the same
// JSON document that was encoded: the annotated record, the plain record, and an annotated array
// holding every core type. An encoding whose decoder is missing here is skipped alone.
TEST_P(SerializerDecoderTest, AnIndependentDecoderReadsTheSameDocuments) {
  // BSON has to carry this array as well, so no number in it passes the signed 64-bit range: the
  // ByteSize is 2^40 and the largest plain unsigned value is UINT_MAX. The times are 1 and 3 whole
  // seconds.
  Array<Any> everyType = {Any(true),        Any(INT_MIN),           Any(UINT_MAX),
                          Any(LLONG_MIN),   Any(0.1F),              Any(DBL_MAX),
                          Any(std::string("\xC3\xA9t\xC3\xA9")),   Any(Path("res:/a")),
                          Any(Path()),      Any(nanoseconds(1'000'000'000)), Any(nanoseconds(3'000'000'000LL)),
                          Any(ByteSize(1ULL << 40)), Any(BinaryBlob{1, 2, 255}), Any(LogLevel::kError),
                          Any(EntityId{7}), Any(Array<long long>{1, 2})};
  struct Case {
    const char* name;
    Serializer serializer;
    Any value;
  };
  // The plain case takes the record without typed Any members, because richRecord() does not
  // survive the plain form unchanged.
  const Case cases[] = {
      {"annotated record", annotated(), Any(richRecord())},
      {"plain record", plain(), Any(naturalRecord())},
      {"annotated core types", annotated(), Any(everyType)},
  };
  const BinaryEncoding encoding = GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = c.serializer.toJson(c.value);
    ASSERT_TRUE(written);
    auto bytes = Serializer::encodeBinary(*written, encoding.format);
    ASSERT_TRUE(bytes) << bytes.error().message();
    testing::ForeignDecode foreign = testing::decodeWithPython(*bytes, encoding.name);
    // GTEST_SKIP returns from this instance of the test only, so a missing decoder for one
    // encoding leaves the other instances running.
    if (!foreign.skipReason.empty()) {
      GTEST_SKIP() << foreign.skipReason;
    }
    ASSERT_TRUE(foreign.document);
    EXPECT_EQ(*foreign.document, **written);
    // Reads the document the foreign decoder produced, not the original, so the value is rebuilt
    // from what the bytes say to an outside reader.
    expectSame(c.serializer.fromJson(std::make_unique<Json>(*foreign.document), c.value.type()), c.value);
  }
}

// The last argument supplies the names, so an instance ends in "/cbor" or "/bson" instead of "/2"
// or "/0".
INSTANTIATE_TEST_SUITE_P(Encodings, SerializerDecoderTest,
                         ::testing::Values(BinaryEncoding{BinaryFormat::kBson, "bson"},
                                           BinaryEncoding{BinaryFormat::kBjData, "bjdata"},
                                           BinaryEncoding{BinaryFormat::kCbor, "cbor"},
                                           BinaryEncoding{BinaryFormat::kMessagePack, "msgpack"},
                                           BinaryEncoding{BinaryFormat::kUbjson, "ubjson"}),
                         encodingName);

TEST_F(SerializerTests, AnnotatedShapes) {
  const std::string int32 = std::to_string(idOf(typeInfo<int>()));
  const std::string int64 = std::to_string(idOf(typeInfo<long long>()));
  const std::string int64Array = std::to_string(idOf(typeInfo<Array<long long>>()));
  const std::string settings = std::to_string(idOf(typeInfo<Settings>()));
  struct Case {
    const char* name;
    Any value;
    std::string expected;
  };
  // count has a declared type and needs no annotation, while extra is an Any and must name the
  // type of its 5. The optional limit stays empty and must not appear.
  Settings withExtra;
  withExtra.count = 3;
  withExtra.extra = Any(5);
  // Three shapes occur: a record keeps "t" and "v" among its own members, a primitive or enum sits
  // under "p", and a container gets an envelope with "arr" or "dict". Only the specialized array
  // adds a "t" to its envelope, since a generic one is recognized by its form. Keys are sorted
  // because nlohmann::json keeps objects in a std::map by default.
  const Case cases[] = {
      {"empty record", Any(Empty{}), R"({"t":)" + std::to_string(idOf(typeInfo<Empty>())) + R"(,"v":0})"},
      {"Int32 field plain, Any field annotated, members sorted", Any(withExtra),
       R"({"count":3,"extra":{"p":5,"t":)" + int32 + R"(},"t":)" + settings + R"(,"v":0})"},
      {"primitive", Any(7LL), R"({"p":7,"t":)" + int64 + "}"},
      {"enum by number", Any(Colour::kBlue), R"({"p":2,"t":)" + std::to_string(idOf(typeInfo<Colour>())) + "}"},
      {"generic array in its envelope", Any(Array<Any>{Any(1)}),
       R"({"arr":[{"p":1,"t":)" + int32 + R"(}],"fyrne":"0.2.5"})"},
      {"specialized array names its type", Any(Array<long long>{4}),
       R"({"arr":[{"p":4,"t":)" + int64 + R"(}],"fyrne":"0.2.5","t":)" + int64Array + "}"},
      {"dictionary in its envelope", Any(Dictionary<Any>{}), R"({"dict":{},"fyrne":"0.2.5"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = annotated().toJson(c.value);
    ASSERT_TRUE(written);
    // Every annotated document has this outer envelope, so the table leaves it out.
    EXPECT_EQ(*Serializer::dumpJson(*written, false), R"({"any":)" + c.expected + R"(,"fyrne":"0.2.5"})");
  }
}

TEST_F(SerializerTests, PlainShapes) {
  struct Case {
    const char* name;
    Any value;
    const char* expected;
  };
  // Plain documents have no envelope, so each entry is the whole text. Widening 0.1F to a double
  // is exact, and the long number shows the rounding that the float already had. Of 1.5 seconds
  // only 1 remains, and -1.5 seconds becomes 0 because the number written is unsigned.
  const Case cases[] = {
      {"Float32 widened to the nearest double", Any(0.1F), "0.10000000149011612"},
      {"enum by name", Any(Colour::kBlue), R"("kBlue")"},
      {"whole seconds as an unsigned number", Any(nanoseconds(5'000'000'000LL)), "5"},
      {"a fraction of a second dropped", Any(nanoseconds(1'500'000'000LL)), "1"},
      {"a time before 1970 as 0", Any(nanoseconds(-1'500'000'000LL)), "0"},
      {"ByteSize as a number", Any(ByteSize(ULLONG_MAX)), "18446744073709551615"},
      {"invalid Path as null", Any(Path()), "null"},
      {"bytes as numbers", Any(BinaryBlob{1, 255}), "[1,255]"},
      {"members in ascending key order", Any(Settings{2, 9, "", Any()}), R"({"count":2,"limit":9})"},
      {"empty optional and empty Any left out", Any(Settings{}), R"({"count":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = plain().toJson(c.value);
    ASSERT_TRUE(written);
    EXPECT_EQ(*Serializer::dumpJson(*written, false), c.expected);
  }
}

// Numbers read without a declared type: Int32 from -2147483648 to 2147483646, Int64 beyond,
// UInt64 where only it holds the value.
TEST_F(SerializerTests, PlainValuesOfAnyTakeTheTypeTheirJsonHas) {
  struct Case {
    const char* text;
    Any expected;
  };
  // A plain Any holding INT_MAX therefore comes back as Int64, although the value would fit Int32.
  // At the upper end 9223372036854775808 is one more than Int64 holds and is the first to become
  // UInt64.
  const Case cases[] = {
      {"7", Any(7)},
      {"-5", Any(-5)},
      {"-2147483648", Any(INT_MIN)},
      {"2147483646", Any(2147483646)},
      {"2147483647", Any(2147483647LL)},
      {"3000000000", Any(3000000000LL)},
      {"-9223372036854775808", Any(LLONG_MIN)},
      {"9223372036854775808", Any(1ULL << 63)},
      {"18446744073709551615", Any(ULLONG_MAX)},
      {"1.5", Any(1.5)},
      {"true", Any(true)},
      {R"("x")", Any(std::string("x"))},
      {"[1,[2.5]]", Any(Array<Any>{Any(1), Any(Array<Any>{Any(2.5)})})},
      {R"({"k":false})", Any([] {
         Dictionary<Any> dictionary;
         dictionary["k"] = Any(false);
         return dictionary;
       }())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expectSame(Serializer::valueFromText(c.text, typeInfo<Any>(), false), c.expected);
  }
  // JSON text has no binary values, so this one is built directly; it must become a blob and not
  // an array of numbers.
  expectSame(detail::naturalFromJson(Json::binary({3, 4})), Any(BinaryBlob{3, 4}));

  // An UInt64 beyond the signed range in a plain Any member reads back as itself.
  Settings settings;
  // Only UInt64 can hold this value, so its type survives without annotation. A UInt64 of 5 would
  // come back as Int32.
  settings.extra = Any(ULLONG_MAX);
  expectSame(throughText(plain(), Any(settings)), Any(settings));
}

TEST_F(SerializerTests, BytesReadBackFromTheirNumbersAndFromBinaryValues) {
  struct Case {
    const char* name;
    Json json;
    // Empty where the read must be refused.
    std::optional<BinaryBlob> expected;
  };
  // Text can carry bytes only as an array of numbers, while a binary encoding may deliver them as
  // one binary value, so both must be accepted. Elements are checked and not wrapped: 256 must not
  // become 0, nor -1 become 255.
  const Case cases[] = {
      {"numbers", Json::parse("[0,1,255]"), BinaryBlob{0, 1, 255}},
      {"no numbers", Json::array(), BinaryBlob{}},
      {"binary value", Json::binary({5, 6, 7}), BinaryBlob{5, 6, 7}},
      {"empty binary value", Json::binary({}), BinaryBlob{}},
      {"number above a byte", Json::parse("[256]"), std::nullopt},
      {"negative number", Json::parse("[-1]"), std::nullopt},
      {"not a number", Json::parse(R"(["1"])"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Any> read = plain().fromJson(document(c.json), typeInfo<BinaryBlob>());
    if (c.expected) {
      expectSame(read, Any(*c.expected));
    } else {
      // The message names the wanted type, not the element that was at fault.
      EXPECT_EQ(message(read), "Unsupported primitive type: core.primitives.BinaryBlob");
    }
  }
}

TEST_F(SerializerTests, OptionalTransientAndMissingFields) {
  // limit and extra are left unset on purpose: the first expected document has to do without them.
  Settings settings;
  settings.count = 4;
  settings.secret = "hidden";

  auto written = plain().toJson(Any(settings));
  EXPECT_EQ(**written, Json::parse(R"({"count":4})")) << "no empty optional, no empty Any, no transient field";

  // Still the plain mode; only the treatment of hidden fields changes, and it governs both writing
  // and reading.
  Serializer withHidden;
  withHidden.hiddenFields = Serializer::kInclude;
  auto full = withHidden.toJson(Any(settings));
  EXPECT_EQ(**full, Json::parse(R"({"count":4,"secret":"hidden"})"));
  expectSame(withHidden.fromJson(*full, typeInfo<Settings>()), Any(settings));
  // The document holds a secret but the default serializer skips it, so the member keeps its
  // default, an empty string.
  Settings withoutSecret = settings;
  withoutSecret.secret.clear();
  // A transient member is not read either.
  expectSame(plain().fromJson(*full, typeInfo<Settings>()), Any(withoutSecret));

  EXPECT_EQ(message(plain().fromJson(document(Json::parse(R"({"limit":1})")), typeInfo<Settings>())),
            R"(Non-optional field "test.model.Settings.count" is missing)");
  Serializer tolerant;
  tolerant.missingFields = Serializer::kIgnore;
  // count is missing from the document and stays at its default 0, while limit is read as 1.
  Settings defaults;
  defaults.limit = 1;
  expectSame(tolerant.fromJson(document(Json::parse(R"({"limit":1})")), typeInfo<Settings>()), Any(defaults));
  // Missing optional and Any members keep their defaults.
  expectSame(plain().fromJson(document(Json::parse(R"({"count":0})")), typeInfo<Settings>()), Any(Settings{}));
  // Null stands for an absent optional member; at any other member it is an error.
  expectSame(plain().fromJson(document(Json::parse(R"({"count":0,"limit":null})")), typeInfo<Settings>()),
             Any(Settings{}));
  // Only the prefix with the field's name is compared; the cause follows it.
  EXPECT_TRUE(message(plain().fromJson(document(Json::parse(R"({"count":null})")), typeInfo<Settings>()))
                  .starts_with("Failed to unserialize field test.model.Settings.count: "));

  // A type marked not serialized is neither written nor read unless hidden fields are included.
  EXPECT_TRUE(plain().fromJson(document(Json::parse(R"({"hits":2})")), typeInfo<HiddenCache>())->empty());
  // The plain read above succeeds with an empty Any instead of failing, so a caller has to check
  // for emptiness as well as for an error.
  Result<Any> cache = withHidden.fromJson(document(Json::parse(R"({"hits":2})")), typeInfo<HiddenCache>());
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->tryGet<HiddenCache>()->hits, 2);
}

// Only a JSON object reads as a record, also where missing members are accepted; inside a record
// the error names the field.
TEST_F(SerializerTests, RecordsReadOnlyFromObjects) {
  // Where missing members are accepted, an array could pass for a record with nothing in it and
  // silently yield defaults. The form has to be checked before the members.
  Serializer tolerant;
  tolerant.missingFields = Serializer::kIgnore;
  // The last text is an array around an object: it must not be unwrapped.
  for (const char* text : {"[]", "5", R"("x")", "null", "[{}]"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(message(plain().fromJson(document(Json::parse(text)), typeInfo<NamedRecord>())),
              "Invalid data, expected object");
    EXPECT_EQ(message(tolerant.fromJson(document(Json::parse(text)), typeInfo<Settings>())),
              "Invalid data, expected object");
    // Builds documents such as {"middle":[]}, so the same error arises one level down and gains
    // the field's prefix.
    EXPECT_EQ(message(plain().fromJson(document(Json::parse(std::string(R"({"middle":)") + text + "}")),
                                       typeInfo<Outer>())),
              "Failed to unserialize field test.model.Outer.middle: Invalid data, expected object");
  }
  // An empty record has no required member whose absence could give the wrong form away, so only
  // the check of the form itself catches this.
  EXPECT_EQ(message(plain().fromJson(document(Json::parse("[]")), typeInfo<Empty>())),
            "Invalid data, expected object");
}

// The error texts, each from the simplest case that raises it.
TEST_F(SerializerTests, ErrorTexts) {
  const std::string int32 = std::to_string(idOf(typeInfo<int>()));
  const std::string hidden = std::to_string(idOf(typeInfo<HiddenCache>()));
  struct Case {
    const char* name;
    // A std::function and not a function pointer, because some cases capture the type ids looked
    // up above.
    std::function<std::string()> run;
    std::string expected;  // the whole message, or a part of a library message
  };
  // Annotated reads pass an invalid type, since the document is to name the type itself; a plain
  // read with an invalid type is an error of its own. Field errors grow from the inside out:
  // TypeSet has no JSON form, so Middle.types fails first, and each enclosing field then puts its
  // own name in front.
  const Case cases[] = {
      {"anonymous type", [] { return message(plain().toJson(Any(Nothing{}))); }, "Type is not serializable"},
      {"container that is no array", [] { return message(plain().toJson(Any(std::optional<Array<Any>>{}))); },
       "Failed to serialize type Array"},
      {"primitive without JSON form", [] { return message(plain().toJson(Any(TypeSet{}))); },
       "Unsupported primitive field type: core.primitives.TypeSet"},
      {"nested field errors carry every prefix", [] { return message(plain().toJson(Any(Outer{}))); },
       "Failed to serialize field test.model.Outer.middle: Failed to serialize field test.model.Middle.types: "
       "Unsupported primitive field type: core.primitives.TypeSet"},
      {"annotated object of no form",
       [] { return message(annotated().fromJson(document(Json::parse(R"({"fyrne":"0.2.5","any":{"x":1}})")), TypeInfo::invalid())); },
       "Unknown type"},
      {"annotated record of a primitive type",
       [&] {
         // The id names Int32, a primitive, but "v" without "p" is the form of a record, so type
         // and form contradict each other.
         return message(annotated().fromJson(
             document(Json::parse(R"({"fyrne":"0.2.5","any":{"t":)" + int32 + R"(,"v":0}})")), TypeInfo::invalid()));
       },
       "Type mismatch, expected structural type"},
      {"annotated value of an unknown type",
       [] { return message(annotated().fromJson(document(Json::parse(R"({"fyrne":"0.2.5","any":{"t":12345,"p":1}})")), TypeInfo::invalid())); },
       "Type is not serializable"},
      {"invalid type", [] { return message(plain().fromJson(document(1), TypeInfo::invalid())); },
       "Failed to unserialize, type is invalid"},
      {"container from a number", [] { return message(plain().fromJson(document(5), typeInfo<Array<Any>>())); },
       "Invalid data, expected container"},
      {"array from an object",
       [] { return message(detail::arrayFromJson(Json::object(), typeInfo<Any>(), detail::JsonOptions{})); },
       "Invalid data, expected array"},
      {"dictionary from an array",
       [] { return message(detail::dictionaryFromJson(Json::array(), typeInfo<Any>(), detail::JsonOptions{})); },
       "Invalid data, expected object"},
      {"dictionary entry without a type",
       [&] {
         // HiddenCache is not read unless hidden fields are included, so the entry comes back as
         // an empty Any. The dictionary must report that and not store an entry without a type.
         return message(annotated().fromJson(
             document(Json::parse(R"({"fyrne":"0.2.5","any":{"fyrne":"0.2.5","dict":{"k":{"t":)" + hidden +
                                  R"(,"v":0,"hits":1}}}})")),
             TypeInfo::invalid()));
       },
       "Error in serialized dictionary"},
      {"specialized array from an object",
       [] { return message(plain().fromJson(document(Json::parse(R"({"k":1})")), typeInfo<Array<long long>>())); },
       "Failed to unserialize Int64Array from object"},
      // Refused by their form, before the members are read as records (which would fail for
      // the members instead, naming no mismatch).
      {"array of records from an object",
       [] { return message(plain().fromJson(document(Json::parse(R"({"id":1})")), typeInfo<Array<NamedRecord>>())); },
       "Failed to unserialize NamedArray from object"},
      {"dictionary of records from an array",
       [] { return message(plain().fromJson(document(Json::parse("[1]")), typeInfo<Dictionary<NamedRecord>>())); },
       "Failed to unserialize NamedDictionary from array"},
      {"primitive reading of a record",
       [] { return message(detail::primitiveFromJson(Json(1), typeInfo<Settings>())); },
       "Type mismatch, expected primitive"},
      {"primitive from an unusable value",
       [] { return message(plain().fromJson(document("text"), typeInfo<BinaryBlob>())); },
       "Unsupported primitive type: core.primitives.BinaryBlob"},
      {"natural reading of null", [] { return message(Serializer::valueFromText("null", typeInfo<Any>(), false)); },
       "Unsupported primitive type: null"},
      {"converter leaving the value empty",
       [] { return message(plain().fromJson(document("not a time"), typeInfo<TimePoint>())); }, "fromJson failed"},
      {"missing field", [] { return message(plain().fromJson(document(Json::object()), typeInfo<NamedRecord>())); },
       R"(Non-optional field "test.model.Named.name" is missing)"},
      {"annotated document without an object",
       [] { return message(annotated().fromJson(document(Json::parse(R"({"fyrne":"0.2.5","any":[1]})")), TypeInfo::invalid())); },
       "Any container mismatch"},
      {"annotated document without header",
       [] { return message(annotated().fromJson(document(Json::parse(R"({"any":{"p":1}})")), TypeInfo::invalid())); },
       "Any container mismatch"},
      {"text without header", [] { return message(Serializer::anyFromText(R"({"any":{}})")); },
       "Invalid serialized data"},
      {"library type error",
       [] { return message(plain().fromJson(document(Json::parse(R"({"count":"3"})")), typeInfo<Settings>())); },
       "type must be number, but is string"},
      {"library out-of-range error",
       [&] {
         // The type is known but the value under "p" is absent. The library's exception must come
         // back as an error in the Result and not escape from the call.
         return message(annotated().fromJson(document(Json::parse(R"({"fyrne":"0.2.5","any":{"t":)" + int32 + "}}")),
                                             TypeInfo::invalid()));
       },
       "key 'p' not found"},
      {"library parse error", [] { return message(Serializer::anyFromText("{")); }, "parse error"},
      {"comments in value text", [] { return message(Serializer::valueFromText("1 // one", typeInfo<int>(), false)); },
       "parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string actual = c.run();
    // The library's messages carry its own numbering and positions, so only a part of them is
    // compared. The serializer's own texts must match in full.
    if (actual.find("[json.exception") != std::string::npos) {
      EXPECT_NE(actual.find(c.expected), std::string::npos) << actual;
    } else {
      EXPECT_EQ(actual, c.expected);
    }
  }
}

// Errors that need a faulty registration: a record's own toJson giving no object, a factory
// that is missing or gives nothing, a reader giving a value its field refuses.
// Numbers read into the fields of a record, from JSON text and from MessagePack: integer and
// enum fields take only integers within their type's range, floating-point fields any number,
// time points whole seconds from 0 to 9223372036 (or their text); the rest fails naming the
// field, never wrapping or truncating.
TEST_F(SerializerTests, NumberReadsIntoTypedFields) {
  struct Case {
    // Picks the member to set, and is also looked for in the error message and in the type's field
    // list.
    const char* field;
    const char* json;
    std::optional<Any> expected;  // nothing: the read fails
  };
  // The library's own conversion to int would turn true into 1 and cut 2147483648 to fit, so these
  // cases hold the reader to stricter rules. 5.0 is refused by an integer field although it is
  // whole, because JSON parses it as a floating-point number, while a float field takes the
  // integer 5. For times, 9223372037 seconds would overflow 64-bit nanoseconds; a fraction is
  // accepted in the text form but not as a number.
  const Case cases[] = {
      {"int32", "2147483647", Any(2147483647)},
      {"int32", "-2147483648", Any(-2147483647 - 1)},
      {"int32", "2147483648", std::nullopt},
      {"int32", "1e10", std::nullopt},
      {"int32", "5.0", std::nullopt},
      {"int32", "true", std::nullopt},
      {"uint32", "4294967295", Any(4294967295U)},
      {"uint32", "-1", std::nullopt},
      {"int64", "-9223372036854775808", Any(LLONG_MIN)},
      {"int64", "9223372036854775807", Any(LLONG_MAX)},
      {"int64", "18446744073709551615", std::nullopt},
      {"int64", "1e30", std::nullopt},
      {"uint64", "18446744073709551615", Any(ULLONG_MAX)},
      {"uint64", "-1", std::nullopt},
      {"float32", "5", Any(5.0F)},
      {"float32", "false", std::nullopt},
      {"float64", "-7", Any(-7.0)},
      {"float64", "2.5", Any(2.5)},
      {"float64", "true", std::nullopt},
      {"colour", "2", Any(Colour::kBlue)},
      {"colour", "3", std::nullopt},
      {"colour", "1.0", std::nullopt},
      {"colour", "-1", std::nullopt},
      {"colour", "true", std::nullopt},
      {"entity", "4294967295", Any(EntityId{4294967295U})},
      {"entity", "-1", std::nullopt},
      {"entity", "4294967296", std::nullopt},
      {"time", "9223372036", Any(TimePoint{std::chrono::seconds{9223372036LL}})},
      {"time", "9223372037", std::nullopt},
      {"time", "-1", std::nullopt},
      {"time", "1.5", std::nullopt},
      {"time", "\"1970-01-01T00:00:02.5Z\"", Any(nanoseconds(2'500'000'000LL))},
      {"size", "-1", std::nullopt},
      {"size", "0.5", std::nullopt},
  };
  Serializer reader;
  // Each document sets a single member of a large record, so the others must be allowed to be
  // missing.
  reader.missingFields = Serializer::kIgnore;
  const TypeInfo& type = typeInfo<Everything>();
  for (const Case& c : cases) {
    const std::string text = std::string("{\"") + c.field + "\":" + c.json + "}";
    auto parsed = Serializer::parseJson(text);
    ASSERT_TRUE(parsed) << text;
    // The same number goes through a binary encoding too, so the rules cannot depend on how the
    // text parser happens to class it.
    auto bytes = Serializer::encodeBinary(*parsed, BinaryFormat::kMessagePack);
    ASSERT_TRUE(bytes);
    auto decoded = Serializer::decodeBinary(*bytes, BinaryFormat::kMessagePack);
    ASSERT_TRUE(decoded);
    // Holds pointers to the documents because a unique_ptr cannot be copied into the array.
    const std::pair<const char*, const std::unique_ptr<Json>*> forms[] = {{"JSON text", &*parsed},
                                                                         {"MessagePack", &*decoded}};
    for (const auto& [form, document] : forms) {
      SCOPED_TRACE(std::string(form) + ": " + text);
      Result<Any> read = reader.fromJson(*document, type);
      if (!c.expected) {
        ASSERT_FALSE(read);
        // Requires the failure to be blamed on the field under test, so that an unrelated error
        // does not pass for the expected one.
        EXPECT_TRUE(message(read).starts_with(std::string("Failed to unserialize field test.model.Everything.") +
                                              c.field + ": "))
            << message(read);
        continue;
      }
      ASSERT_TRUE(read) << message(read);
      // The field is looked up by its registered name, so a misspelt name in the table fails at
      // the check below and is not passed over.
      const FieldInfo* field = nullptr;
      for (const FieldInfo* each : type.fields) {
        if (each->name == c.field) {
          field = each;
        }
      }
      ASSERT_NE(field, nullptr);
      // The getter returns the member wrapped in an Any, which lets one comparison serve fields of
      // all these types.
      const Any value = field->functions->getter(*read);
      EXPECT_TRUE(value.equals(*c.expected));
    }
  }
}

// Documents stop at 1,000 levels of nesting, whichever way they arrive; nothing of a deeper
// one is delivered, and nothing runs out of stack on the way.
TEST_F(SerializerTests, NestingDeeperThanAThousandLevelsIsRefused) {
  const std::string nestingError = "Nesting deeper than 1000 levels";
  // nested(2, "[", "1", "]") gives "[[1]]": levels counts the containers, not the value inside
  // them.
  auto nested = [](std::size_t levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) {
      text += open;
    }
    text += inner;
    for (std::size_t i = 0; i < levels; ++i) {
      text += close;
    }
    return text;
  };
  // Twice the limit, once through arrays and once through objects, since each kind of container
  // has to be counted.
  const std::string arrays = nested(2000, "[", "1", "]");
  const std::string dictionaries = nested(2000, R"({"k":)", "1", "}");
  EXPECT_EQ(message(Serializer::parseJson(arrays)), nestingError);
  EXPECT_EQ(message(Serializer::valueFromText(dictionaries, typeInfo<Any>(), false)), nestingError);
  EXPECT_EQ(message(Serializer::anyFromText(R"({"fyrne":"0.2.5","any":)" + dictionaries + "}")), nestingError);
  // Here the depth sits inside a component of an entity, so storage documents are held to the same
  // limit as single values.
  EXPECT_EQ(message(Serializer::storageFromText(
                R"({"fyrne":"0.2.5","entities":[{"e":1,"a":0,"c":[{"t":1,"v":0,"x":)" + arrays + "}]}]}")),
            nestingError);
  // Json::parse bypasses Serializer::parseJson, so the deep document does come into being and
  // fromJson has to stop at the limit by itself.
  EXPECT_EQ(message(plain().fromJson(document(Json::parse(dictionaries)), typeInfo<Any>())), nestingError);
  // Exactly 1,000 levels must still pass, which fixes the limit as inclusive for both parsing and
  // reading.
  const std::string atTheLimit = nested(1000, "[", "1", "]");
  EXPECT_TRUE(Serializer::parseJson(atTheLimit));
  EXPECT_TRUE(Serializer::valueFromText(atTheLimit, typeInfo<Any>(), false));

  // 100,000 nested arrays of one element in each binary encoding's own form.
  const std::pair<int, std::vector<std::uint8_t>> binary[] = {
      {BinaryFormat::kMessagePack, std::vector<std::uint8_t>(100000, 0x91)},
      {BinaryFormat::kCbor, std::vector<std::uint8_t>(100000, 0x81)},
      {BinaryFormat::kUbjson, std::vector<std::uint8_t>(100000, '[')},
  };
  // The bytes only open arrays and then end, so the nesting has to be refused on the way down. A
  // decoder that first ran to the end of the input would report it as cut short, which is a
  // different message.
  for (const auto& [format, bytes] : binary) {
    SCOPED_TRACE(format);
    EXPECT_EQ(message(Serializer::decodeBinary(bytes, format)), nestingError);
  }

  // Writing stops too: a dictionary of Any nested 2,000 levels deep.
  Any value(1);
  // Built from the inside out. Moving the value into the next dictionary hands the nest over;
  // copying would duplicate the whole depth reached so far in each round.
  for (int level = 0; level < 2000; ++level) {
    Dictionary<Any> dictionary;
    dictionary["k"] = std::move(value);
    value = Any(std::move(dictionary));
  }
  // Both ways of writing are checked, the plain document and the annotated text, as neither takes
  // its input from a parser that would have limited the depth.
  EXPECT_EQ(message(plain().toJson(value)), nestingError);
  EXPECT_EQ(message(Serializer::anyToText(value)), nestingError);
}

TEST_F(SerializerTests, ErrorTextsOfFaultyRegistrations) {
  using ToJson = void (*)(const Any&, Json&);
  using FromJson = void (*)(const Json&, Any&);
  using Factory = Any (*)();
  // The functions are replaced in the database itself, so each change lasts for the rest of this
  // test. The blocks therefore break one type after another: Empty, Settings, then std::string.
  TypeDb& typeDb = db();

  // A record's writer must give an object because the annotated form puts "t" and "v" among its
  // members; a bare 1 has no place for them.
  typeDb.setFunction<ToJson>(typeInfo<Empty>(), &TypeFunctions::toJson, [](const Any&, Json& out) { out = 1; });
  EXPECT_EQ(message(plain().toJson(Any(Empty{}))), "Struct toJson did not produce object");

  // A factory that returns an empty Any and a factory that is not there at all are separate errors
  // with separate texts.
  typeDb.setFunction<Factory>(typeInfo<Settings>(), &TypeFunctions::factory, [] { return Any(); });
  EXPECT_EQ(message(plain().fromJson(document(Json::object()), typeInfo<Settings>())), "Factory failed");
  typeDb.setFunction<Factory>(typeInfo<Settings>(), &TypeFunctions::factory, nullptr);
  EXPECT_EQ(message(plain().fromJson(document(Json::object()), typeInfo<Settings>())), "Factory not found");

  // The replaced reader succeeds but leaves an Int32 where a String belongs. The mismatch only
  // comes to light when the value is set on the record's name field.
  typeDb.setFunction<FromJson>(typeInfo<std::string>(), &TypeFunctions::fromJson,
                               [](const Json&, Any& value) { value = Any(1); });
  EXPECT_EQ(message(plain().fromJson(document(Json::parse(R"({"name":"x"})")), typeInfo<NamedRecord>())),
            "Setter failed");
}

TEST_F(SerializerTests, TextOperations) {
  Settings settings;
  settings.count = 1;
  settings.secret = "kept";
  // An enum inside an Any shows which form is in use: the annotated text has its number 1 with a
  // type id, where a plain document would have the name.
  settings.extra = Any(Colour::kGreen);
  Result<std::string> text = Serializer::anyToText(Any(settings));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"any":{"count":1,"extra":{"p":1,"t":)" + std::to_string(idOf(typeInfo<Colour>())) +
                       R"(},"secret":"kept","t":)" + std::to_string(idOf(typeInfo<Settings>())) +
                       R"(,"v":0},"fyrne":"0.2.5"})")
      << "compact, hidden fields included, enumerations by number";
  expectSame(Serializer::anyFromText(*text), Any(settings));

  Dictionary<Any> dictionary;
  dictionary["level"] = Any(LogLevel::kInfo);
  dictionary["n"] = Any(2);
  // A dictionary is written in the plain form: no envelope, no type ids, and the enum by name.
  // Reading this text back as an Any would give "level" as a String.
  EXPECT_EQ(*Serializer::dictionaryToText(dictionary), R"({"level":"kInfo","n":2})");

  // The last argument admits hidden fields: with true the transient secret is read, which the
  // plain serializer skips by default.
  expectSame(Serializer::valueFromText(R"({"count":5,"secret":"s"})", typeInfo<Settings>(), true),
             Any(Settings{5, std::nullopt, "s", Any()}));
  // The byte 0xFF cannot occur in UTF-8, so the text cannot be written; the failure comes back as
  // an error and not as an exception.
  EXPECT_NE(message(Serializer::anyToText(Any(std::string("\xFF")))).find("invalid UTF-8"), std::string::npos);
}

TEST_F(SerializerTests, DocumentsAsTextAndBytes) {
  // Whole documents may contain comments of both kinds, unlike the text given to valueFromText,
  // where a comment is a parse error.
  Result<std::unique_ptr<Json>> parsed = Serializer::parseJson("// settings\n{\"k\": /* one */ \"\xC3\xA9\"}");
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(*Serializer::dumpJson(*parsed, false), "{\"k\":\"\xC3\xA9\"}") << "UTF-8 is written as it is";
  // The indented form uses one space for each level.
  EXPECT_EQ(*Serializer::dumpJson(*parsed, true), "{\n \"k\": \"\xC3\xA9\"\n}");
  EXPECT_NE(message(Serializer::parseJson("{\"k\":")).find("parse error"), std::string::npos);
  EXPECT_NE(message(Serializer::dumpJson(document(Json("\xFF")), false)).find("invalid UTF-8 byte"), std::string::npos);

  // Neither number names an encoding; both directions must refuse it before they look at the
  // document or the bytes.
  for (int format : {-1, 5}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(message(Serializer::encodeBinary(document(Json::object()), format)), "Unknown format");
    EXPECT_EQ(message(Serializer::decodeBinary(std::vector<std::uint8_t>{0}, format)), "Unknown format");
  }
  // An empty array is valid in plain JSON but has no BSON form, so the library's refusal must come
  // back as an error.
  EXPECT_NE(message(Serializer::encodeBinary(document(Json::array()), BinaryFormat::kBson))
                .find("to serialize to BSON, top-level type must be object, but is array"),
            std::string::npos);

  struct Damaged {
    const char* name;
    int format;
    std::vector<std::uint8_t> bytes;
  };
  // Besides input that is cut short or malformed, input with something left after a complete value
  // must fail too: a decoder that stopped at the first value would silently ignore the rest.
  const Damaged damaged[] = {
      {"truncated BSON", BinaryFormat::kBson, {0x10, 0, 0, 0, 0x10}},
      {"unknown BJData marker", BinaryFormat::kBjData, {'X'}},
      {"tagged CBOR", BinaryFormat::kCbor, {0xC0, 0x60}},
      {"MessagePack's unused byte", BinaryFormat::kMessagePack, {0xC1}},
      {"UBJSON string longer than the input", BinaryFormat::kUbjson, {'S', 'U', 9, 'a'}},
      {"trailing bytes", BinaryFormat::kMessagePack, {0x01, 0x02}},
  };
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.name);
    // Only the start is compared, since the number and byte position that follow differ from case
    // to case.
    EXPECT_TRUE(message(Serializer::decodeBinary(d.bytes, d.format)).starts_with("[json.exception.parse_error"))
        << message(Serializer::decodeBinary(d.bytes, d.format));
  }
}

// The failed assertion ends the process, so GoogleTest runs the statement in a child process and
// matches its stderr, which is why assertions are directed there first. The expected text is a
// regular expression, hence the escaped parentheses.
TEST_F(SerializerDeathTest, PrimitiveWriterRefusesOtherCategories) {
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        (void)detail::primitiveToJson(Any(Settings{}), detail::JsonOptions{});
      },
      ::testing::ExitedWithCode(1), "Assertion \"any.type\\(\\).isPrimitive\\(\\)\" failed");
}

}  // namespace
}  // namespace fyrne
