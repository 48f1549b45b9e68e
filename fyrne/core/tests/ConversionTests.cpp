/*
 * Exercises the conversions between the values an Any can hold: numbers, text, enums, ids, byte
 * sizes, times, paths, arrays and dictionaries. Most tests are tables of Case rows handed to
 * expectCase, which runs the conversion twice, through Any::convertTo and, by way of storeTyped,
 * through Any::convertFrom on the typed value, and wants one answer from both. The target records
 * are taken once as namespace constants, while SetUp calls bindCore before the body of a test. The
 * remaining tests go around the tables and question the function tables, the containers and the
 * text parsers directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Path.h"
#include "fyrne/TextForms.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using namespace std::chrono_literals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();
// The literal -2147483648 is the negation of 2147483648, which does not fit int, so it has a wider
// type and an Any built from it would not hold an int. kInt64Min has the same problem one size up:
// 9223372036854775808 fits no long long.
constexpr int kInt32Min = std::numeric_limits<int>::min();
constexpr long long kInt64Max = std::numeric_limits<long long>::max();
constexpr long long kInt64Min = std::numeric_limits<long long>::min();
constexpr unsigned long long kUInt64Max = std::numeric_limits<unsigned long long>::max();

// One row of a conversion table. label is a view, so it needs text that outlives the row, as
// string literals do.
struct Case {
  std::string_view label;
  Any source;
  const TypeInfo* target;
  std::optional<Any> expected;  // nullopt: the conversion refuses
};
// Typed as nullopt_t so that it leaves expected disengaged. An empty Any in its place would be an
// engaged optional, and expectCase would then check the row as a successful conversion.
constexpr std::nullopt_t kRefused = std::nullopt;

// These addresses are taken during static initialization, before any SetUp has run. expectCase
// compares them with the address of a result's type, so the tables rely on one record per type
// that stays in place when the fixture binds its types.
const TypeInfo* I32 = &detail::typeRecord<int>();
const TypeInfo* I64 = &detail::typeRecord<long long>();
const TypeInfo* U32 = &detail::typeRecord<unsigned int>();
const TypeInfo* U64 = &detail::typeRecord<unsigned long long>();
const TypeInfo* F32 = &detail::typeRecord<float>();
const TypeInfo* F64 = &detail::typeRecord<double>();
const TypeInfo* Str = &detail::typeRecord<std::string>();
const TypeInfo* View = &detail::typeRecord<std::string_view>();
const TypeInfo* Boolean = &detail::typeRecord<bool>();
const TypeInfo* Level = &detail::typeRecord<LogLevel>();
const TypeInfo* Unit = &detail::typeRecord<ByteSize::DisplayUnit>();
const TypeInfo* Entity = &detail::typeRecord<EntityId>();
const TypeInfo* Type = &detail::typeRecord<TypeId>();
const TypeInfo* Size = &detail::typeRecord<ByteSize>();
const TypeInfo* Time = &detail::typeRecord<TimePoint>();
const TypeInfo* PathType = &detail::typeRecord<Path>();

// Content that is neither double nor float counts as not NaN. In expectCase this sends an expected
// integer or text to the equals branch, and makes a result of the wrong type fail where NaN is
// expected.
bool isNaN(const Any& value) {
  if (const double* d = value.tryGet<double>()) {
    return std::isnan(*d);
  }
  if (const float* f = value.tryGet<float>()) {
    return std::isnan(*f);
  }
  return false;
}

// The typed form of a conversion: the source's static type is known, the target is a record.
bool storeTyped(const Any& source, const TypeInfo& target, Any& out) {
  // Stays false when convertFrom refuses, and also when no attempt below matches the source. A
  // table row with a new source type therefore needs an attempt of its own in the list, or
  // convertFrom is not called for it.
  bool stored = false;
  // The type_identity argument exists for deduction: it carries S into the lambda's template
  // parameter without spelling out operator().
  auto attempt = [&]<typename S>(std::type_identity<S>) {
    if (const S* value = source.tryGet<S>()) {
      stored = out.convertFrom(*value, target);
      // True means that the type was found, not that the conversion worked; that answer is in
      // stored. It ends the || chain below, so convertFrom runs at most once for a source.
      return true;
    }
    return false;
  };
  (attempt(std::type_identity<int>{}) || attempt(std::type_identity<long long>{}) ||
   attempt(std::type_identity<unsigned int>{}) || attempt(std::type_identity<unsigned long long>{}) ||
   attempt(std::type_identity<float>{}) || attempt(std::type_identity<double>{}) ||
   attempt(std::type_identity<bool>{}) || attempt(std::type_identity<std::string>{}) ||
   attempt(std::type_identity<std::string_view>{}) || attempt(std::type_identity<LogLevel>{}) ||
   attempt(std::type_identity<EntityId>{}) || attempt(std::type_identity<TypeId>{}) ||
   attempt(std::type_identity<ByteSize>{}) || attempt(std::type_identity<TimePoint>{}) ||
   attempt(std::type_identity<Path>{}) || attempt(std::type_identity<BinaryBlob>{}) ||
   attempt(std::type_identity<TypeSet>{}));
  return stored;
}

class ConversionTest : public testing::TypeDbTest {
protected:
  void SetUp() override {
    testing::TypeDbTest::SetUp();
    bindCore();
  }

  // Both forms of a conversion give the same answer: through an Any (convertTo, which uses
  // the target's to-index) and from a typed value (the source's from-index).
  static void expectCase(const Case& c) {
    // All rows share the assertions below, so the label is what tells which row failed.
    SCOPED_TRACE(c.label);
    const Any result = c.source.convertTo(c.target);
    // Starts with a known text. After a refusal it must still read "untouched"; after a success
    // both type and value must be new. Where the target is Str the type matches from the start, so
    // the equals check is what proves the write.
    Any typed(std::string("untouched"));
    const bool stored = storeTyped(c.source, *c.target, typed);
    if (!c.expected) {
      EXPECT_TRUE(result.empty());
      // type() gives a reference even for an empty Any, so there is no null to test for: the
      // record it refers to reports itself as invalid.
      EXPECT_FALSE(result.type().isValid());
      EXPECT_FALSE(stored);
      EXPECT_EQ(typed.tryConvert<std::string>(), "untouched") << "a refused value writes nothing";
      return;
    }
    // Compared by address: the result must refer to the very record that was asked for.
    EXPECT_EQ(&result.type(), c.target);
    EXPECT_TRUE(stored);
    EXPECT_EQ(&typed.type(), c.target);
    // NaN compares unequal to itself, so a row that expects it is judged by isNaN on both results
    // instead of by equals.
    if (isNaN(*c.expected)) {
      EXPECT_TRUE(isNaN(result));
      EXPECT_TRUE(isNaN(typed));
    } else {
      // The result is turned into text for the failure message alone; "?" stands in when no text
      // comes back.
      EXPECT_TRUE(result.equals(*c.expected)) << "got " << result.convertTo(Str).tryConvert<std::string>().value_or("?");
      EXPECT_TRUE(typed.equals(*c.expected));
    }
  }
};

using ConversionTests = ConversionTest;

// A value the target cannot hold is refused instead of wrapped. Int64 -1 to UInt64 gives nothing,
// not 18446744073709551615, and Int64 4294967296 to UInt32 gives nothing, not the 0 in its low 32
// bits. The limits are tried from both sides: -2147483648 still fits Int32 and -2147483649 does
// not; 4294967295 still fits UInt32 and 4294967296 does not.
TEST_F(ConversionTests, IntegersIntoIntegers) {
  const Case cases[] = {
      {"Int64 -1 to UInt64", Any(-1LL), U64, kRefused},
      {"UInt64 2^63 to Int64", Any(1ULL << 63), I64, kRefused},
      {"UInt64 2^63-1 to Int64", Any(static_cast<unsigned long long>(kInt64Max)), I64, Any(kInt64Max)},
      {"Int64 4294967296 to UInt32", Any(4294967296LL), U32, kRefused},
      {"Int64 4294967295 to UInt32", Any(4294967295LL), U32, Any(4294967295u)},
      {"Int32 -5 to Int64", Any(-5), I64, Any(-5LL)},
      {"Int32 -1 to UInt32", Any(-1), U32, kRefused},
      {"Int32 -1 to UInt64", Any(-1), U64, kRefused},
      {"UInt32 4294967295 to Int32", Any(4294967295u), I32, kRefused},
      {"UInt32 2147483647 to Int32", Any(2147483647u), I32, Any(2147483647)},
      {"UInt32 7 to UInt64", Any(7u), U64, Any(7ULL)},
      {"Int64 -2147483648 to Int32", Any(-2147483648LL), I32, Any(kInt32Min)},
      {"Int64 -2147483649 to Int32", Any(-2147483649LL), I32, kRefused},
      {"UInt64 4294967296 to UInt32", Any(4294967296ULL), U32, kRefused},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// Integers become floating point by rounding: 16777217 is 2^24 + 1, halfway between the floats
// 16777216 and 16777218, and goes to the even one. In the other direction the fraction is cut off,
// so -1.9 becomes -1, but the range is judged before the cut: 2147483647.5 is refused for Int32
// although its whole part would fit, and so is -0.5 for UInt32. -0.0 passes, since it equals 0.
TEST_F(ConversionTests, NumbersAndFloatingPoint) {
  // The rows at exactly 2^31, 2^32, 2^63 and 2^64 guard the upper bounds. The largest Int64, 2^63
  // - 1, has no double of its own and rounds to 2^63, so a test such as value <= max would let
  // 2^63 through and the cast would overflow. The largest double below 2^64 is 2^64 - 2048, which
  // must still be accepted. Narrowing to Float32 does not refuse large values: 1e300 becomes
  // infinity with its sign kept.
  const Case cases[] = {
      {"UInt64 max to Float64", Any(kUInt64Max), F64, Any(18446744073709551616.0)},
      {"Int32 16777217 to Float32 (ties to even)", Any(16777217), F32, Any(16777216.0f)},
      {"Int64 -3 to Float64", Any(-3LL), F64, Any(-3.0)},
      {"Float64 2147483647.0 to Int32", Any(2147483647.0), I32, Any(2147483647)},
      {"Float64 2147483647.5 to Int32", Any(2147483647.5), I32, kRefused},
      {"Float64 2147483648.0 to Int32", Any(2147483648.0), I32, kRefused},
      {"Float64 -2147483648.0 to Int32", Any(-2147483648.0), I32, Any(kInt32Min)},
      {"Float64 -2147483648.5 to Int32", Any(-2147483648.5), I32, kRefused},
      {"Float64 -1.9 to Int32", Any(-1.9), I32, Any(-1)},
      {"Float64 -0.5 to UInt32", Any(-0.5), U32, kRefused},
      {"Float64 -0.0 to UInt32", Any(-0.0), U32, Any(0u)},
      {"Float64 NaN to Int32", Any(kNaN), I32, kRefused},
      {"Float64 inf to Int64", Any(kInf), I64, kRefused},
      {"Float32 2^31 to Int32", Any(2147483648.0f), I32, kRefused},
      {"Float32 2^32 to UInt32", Any(4294967296.0f), U32, kRefused},
      {"Float64 2^63 to Int64", Any(9223372036854775808.0), I64, kRefused},
      {"Float64 -2^63 to Int64", Any(-9223372036854775808.0), I64, Any(kInt64Min)},
      {"Float64 2^64 to UInt64", Any(18446744073709551616.0), U64, kRefused},
      {"Float64 2^64-2048 to UInt64", Any(18446744073709549568.0), U64, Any(18446744073709549568ULL)},
      {"Float64 1e300 to Float32", Any(1e300), F32, Any(kInfF)},
      {"Float64 -1e300 to Float32", Any(-1e300), F32, Any(-kInfF)},
      {"Float64 NaN to Float32", Any(kNaN), F32, Any(kNaN)},
      {"Float32 0.1 to Float64", Any(0.1f), F64, Any(static_cast<double>(0.1f))},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// Integer text follows loose rules: leading white space is skipped, a sign must touch its digits,
// and whatever follows the digits is ignored, so " 42abc" reads 42 while "- 8" is refused. Empty
// text is 0, but "abc" is refused. For unsigned targets a minus sign wraps: "-1" to UInt32 is 2^32
// - 1 = 4294967295, whereas the number -1 is refused. "4294967296" is refused because its
// magnitude is already too large.
TEST_F(ConversionTests, TextAndNumbers) {
  // The two floating-point types differ on bad text: Float64 turns "abc" and the overflowing
  // "1e400" into 0.0, while Float32 refuses "abc" and "1e40". Hexadecimal forms are read, so
  // "0x1p3" is 1 * 2^3 = 8. Written numbers are short: 2.0 gives "2", and the float 0.1 gives
  // "0.1" rather than the longer digits of its value as a double.
  const Case cases[] = {
      {"empty to Int32", Any(""), I32, Any(0)},
      {"empty to UInt64", Any(""), U64, Any(0ULL)},
      {"empty to Float32", Any(""), F32, Any(0.0f)},
      {"' 42abc' to Int32", Any(" 42abc"), I32, Any(42)},
      {"'12abc' to Int32", Any("12abc"), I32, Any(12)},
      {"'abc' to Int32", Any("abc"), I32, kRefused},
      {"'abc' to Float64", Any("abc"), F64, Any(0.0)},
      {"'abc' to Float32", Any("abc"), F32, kRefused},
      {"'2147483648' to Int32", Any("2147483648"), I32, kRefused},
      {"'-2147483648' to Int32", Any("-2147483648"), I32, Any(kInt32Min)},
      {"'9223372036854775807' to Int64", Any("9223372036854775807"), I64, Any(kInt64Max)},
      {"'9223372036854775808' to Int64", Any("9223372036854775808"), I64, kRefused},
      {"'-1' to UInt32", Any("-1"), U32, Any(4294967295u)},
      {"'-1' to UInt64", Any("-1"), U64, Any(kUInt64Max)},
      {"'4294967296' to UInt32", Any("4294967296"), U32, kRefused},
      {"'+7' to Int64", Any("+7"), I64, Any(7LL)},
      {"'\\t-8' to Int32", Any("\t-8"), I32, Any(-8)},
      {"'- 8' to Int32", Any("- 8"), I32, kRefused},
      {"'0x1p3' to Float64", Any("0x1p3"), F64, Any(8.0)},
      {"'  -2.5e1x' to Float64", Any("  -2.5e1x"), F64, Any(-25.0)},
      {"'inf' to Float64", Any("inf"), F64, Any(kInf)},
      {"'-Infinity' to Float32", Any("-Infinity"), F32, Any(-kInfF)},
      {"'nan' to Float64", Any("nan"), F64, Any(kNaN)},
      {"'1e40' to Float32", Any("1e40"), F32, kRefused},
      {"'1e400' to Float64", Any("1e400"), F64, Any(0.0)},
      {"'0x' to Float64", Any("0x"), F64, Any(0.0)},
      {"'.5' to Float32", Any(".5"), F32, Any(0.5f)},
      {"Int32 -5 to String", Any(-5), Str, Any("-5")},
      {"UInt64 max to String", Any(kUInt64Max), Str, Any("18446744073709551615")},
      {"Float64 0.1 to String", Any(0.1), Str, Any("0.1")},
      {"Float64 1e300 to String", Any(1e300), Str, Any("1e+300")},
      {"Float64 2 to String", Any(2.0), Str, Any("2")},
      {"Float32 0.1 to String", Any(0.1f), Str, Any("0.1")},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// Text to Bool is an exact match with "true": any other text here, even "TRUE", "1" or the empty
// text, gives false and is not refused. Bool and Int32 do not convert into each other in either
// direction. A view converts to String, but String to StringView is refused.
TEST_F(ConversionTests, BooleansAndTexts) {
  const Case cases[] = {
      {"true to String", Any(true), Str, Any("true")},
      {"false to String", Any(false), Str, Any("false")},
      {"'true' to Bool", Any("true"), Boolean, Any(true)},
      {"'TRUE' to Bool", Any("TRUE"), Boolean, Any(false)},
      {"'True' to Bool", Any("True"), Boolean, Any(false)},
      {"'' to Bool", Any(""), Boolean, Any(false)},
      {"'1' to Bool", Any("1"), Boolean, Any(false)},
      {"Bool to Int32", Any(true), I32, kRefused},
      {"Int32 to Bool", Any(1), Boolean, kRefused},
      {"StringView to String", Any(std::string_view("view")), Str, Any("view")},
      {"String to StringView", Any("text"), View, kRefused},
      {"BinaryBlob to String", Any(BinaryBlob{1}), Str, kRefused},
      {"TypeSet to String", Any(TypeSet{}), Str, kRefused},
      {"Path to Int32", Any(Path("a")), I32, kRefused},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// An enumerator is found by its exact name, or without the leading k in the spellings "WARNING",
// "warning" and "Warning". With the k the case must match, so "kwarning" and "KWARNING" are
// refused. Text that starts with a number is read as the value: " 3 apples" gives 3, which is
// kWarning. Unlike for Int32, empty text is refused and does not become 0, which would be kTrace.
TEST_F(ConversionTests, NamedEnums) {
  // Numbers must belong to the enum: 6 is kDisable and 7 is refused. UInt64 4294967296 must be
  // checked at full width, because its low 32 bits are 0 and would pass as kTrace. Writing is more
  // lenient than reading: a LogLevel of 42 becomes "42", and that text cannot be read back. An
  // enum converts to integers, but not to Float64.
  const Case cases[] = {
      {"'kWarning' to LogLevel", Any("kWarning"), Level, Any(LogLevel::kWarning)},
      {"'WARNING' to LogLevel", Any("WARNING"), Level, Any(LogLevel::kWarning)},
      {"'warning' to LogLevel", Any("warning"), Level, Any(LogLevel::kWarning)},
      {"'Warning' to LogLevel", Any("Warning"), Level, Any(LogLevel::kWarning)},
      {"'kwarning' to LogLevel", Any("kwarning"), Level, kRefused},
      {"'KWARNING' to LogLevel", Any("KWARNING"), Level, kRefused},
      {"'6' to LogLevel", Any("6"), Level, Any(LogLevel::kDisable)},
      {"'7' to LogLevel", Any("7"), Level, kRefused},
      {"'' to LogLevel", Any(""), Level, kRefused},
      {"' 3 apples' to LogLevel", Any(" 3 apples"), Level, Any(LogLevel::kWarning)},
      {"'-1' to LogLevel", Any("-1"), Level, kRefused},
      {"'kib' to ByteSizeDisplayUnit", Any("kib"), Unit, Any(ByteSize::DisplayUnit::kKiB)},
      {"'32' to ByteSizeDisplayUnit", Any("32"), Unit, Any(ByteSize::DisplayUnit::kAutoDecimal)},
      {"'33' to ByteSizeDisplayUnit", Any("33"), Unit, kRefused},
      {"kWarning to String", Any(LogLevel::kWarning), Str, Any("kWarning")},
      {"LogLevel 42 to String", Any(static_cast<LogLevel>(42)), Str, Any("42")},
      {"'42' to LogLevel", Any("42"), Level, kRefused},
      {"UInt32 6 to LogLevel", Any(6u), Level, Any(LogLevel::kDisable)},
      {"UInt32 7 to LogLevel", Any(7u), Level, kRefused},
      {"Int32 -1 to LogLevel", Any(-1), Level, kRefused},
      {"Int32 0 to LogLevel", Any(0), Level, Any(LogLevel::kTrace)},
      {"UInt64 4294967296 to LogLevel", Any(4294967296ULL), Level, kRefused},
      {"Int64 -1 to LogLevel", Any(-1LL), Level, kRefused},
      {"Int64 3 to LogLevel", Any(3LL), Level, Any(LogLevel::kWarning)},
      {"LogLevel to Int32", Any(LogLevel::kError), I32, Any(4)},
      {"LogLevel to UInt64", Any(LogLevel::kError), U64, Any(4ULL)},
      {"LogLevel to Float64", Any(LogLevel::kError), F64, kRefused},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// EntityId takes its text as a UInt32 number, including the wrap of "-1" to 4294967295, yet the
// Int32 value -1 is refused. Empty text is refused too, although the plain integers read it as 0.
// On the way out the value is checked against the target: 3000000000 is above 2147483647, so Int32
// refuses it and Int64 holds it.
TEST_F(ConversionTests, IdentifierEnums) {
  const Case cases[] = {
      {"'-1' to EntityId", Any("-1"), Entity, Any(EntityId{4294967295u})},
      {"'' to EntityId", Any(""), Entity, kRefused},
      {"'12abc' to EntityId", Any("12abc"), Entity, Any(EntityId{12})},
      {"'4294967296' to EntityId", Any("4294967296"), Entity, kRefused},
      {"EntityId 5 to String", Any(EntityId{5}), Str, Any("5")},
      {"EntityId 3000000000 to Int32", Any(EntityId{3000000000u}), I32, kRefused},
      {"EntityId 3000000000 to Int64", Any(EntityId{3000000000u}), I64, Any(3000000000LL)},
      {"EntityId 3000000000 to UInt32", Any(EntityId{3000000000u}), U32, Any(3000000000u)},
      {"Int32 -1 to EntityId", Any(-1), Entity, kRefused},
      {"UInt64 4294967296 to EntityId", Any(4294967296ULL), Entity, kRefused},
      {"Int64 7 to EntityId", Any(7LL), Entity, Any(EntityId{7})},
      {"UInt32 max to EntityId", Any(4294967295u), Entity, Any(EntityId{4294967295u})},
      {"UInt32 to TypeId", Any(0x34e3faa1u), Type, Any(TypeId{0x34e3faa1u})},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// Byte counts are stricter than UInt64 about signs: "-1" is refused instead of wrapping, while
// "-0" passes because the count is zero. Empty text gives zero bytes. Text output is the plain
// count, "1536", without a unit. A fraction is cut off, so 1536.9 gives 1536, and -0.5 is refused
// although its whole part is 0.
TEST_F(ConversionTests, ByteSizes) {
  const Case cases[] = {
      {"'-1' to ByteSize", Any("-1"), Size, kRefused},
      {"'-5' to ByteSize", Any("-5"), Size, kRefused},
      {"'-0' to ByteSize", Any("-0"), Size, Any(ByteSize{})},
      {"'1536' to ByteSize", Any("1536"), Size, Any(ByteSize(1536u))},
      {"'' to ByteSize", Any(""), Size, Any(ByteSize{})},
      {"'abc' to ByteSize", Any("abc"), Size, kRefused},
      {"'18446744073709551616' to ByteSize", Any("18446744073709551616"), Size, kRefused},
      {"ByteSize 1536 to String", Any(ByteSize(1536u)), Str, Any("1536")},
      {"Int64 -1 to ByteSize", Any(-1LL), Size, kRefused},
      {"Int32 -1 to ByteSize", Any(-1), Size, kRefused},
      {"Int32 5 to ByteSize", Any(5), Size, Any(ByteSize(5u))},
      {"UInt64 max to ByteSize", Any(kUInt64Max), Size, Any(ByteSize(kUInt64Max))},
      {"ByteSize 2^32 to UInt32", Any(ByteSize(1ULL << 32)), U32, kRefused},
      {"ByteSize 2^31 to Int32", Any(ByteSize(1ULL << 31)), I32, kRefused},
      {"ByteSize 2^63 to Int64", Any(ByteSize(1ULL << 63)), I64, kRefused},
      {"ByteSize 2^63 to UInt64", Any(ByteSize(1ULL << 63)), U64, Any(1ULL << 63)},
      {"Float64 NaN to ByteSize", Any(kNaN), Size, kRefused},
      {"Float64 1536.9 to ByteSize", Any(1536.9), Size, Any(ByteSize(1536u))},
      {"Float64 -0.5 to ByteSize", Any(-0.5), Size, kRefused},
      {"Float64 2^64 to ByteSize", Any(18446744073709551616.0), Size, kRefused},
      {"ByteSize 1536 to Float64", Any(ByteSize(1536u)), F64, Any(1536.0)},
      {"ByteSize 1536 to Float32", Any(ByteSize(1536u)), F32, Any(1536.0f)},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// As an integer a time is its whole seconds since the epoch, cut toward zero: 1.5 s gives 1, and
// -1.5 s gives -1, which as a UInt64 is 2^64 - 1. Text rounds down instead, so that the fraction
// stays positive: -1.5 s is -2 s + 0.5 s, hence 23:59:58.500000000 on the last day of 1969.
TEST_F(ConversionTests, TimePoints) {
  // The 42 nanoseconds show that the fraction keeps its leading zeros, as .000000042, in both
  // directions.
  const TimePoint march{std::chrono::nanoseconds{1709296205000000042LL}};
  // Reading wants a real date, a time and a Z, but tolerates fields without leading zeros and
  // ignores what follows the Z. Fraction digits count from the left, so .123 is 123 ms; nine
  // digits are accepted and ten refused. Year 9999 is refused because a signed 64-bit nanosecond
  // count ends in 2262.
  const Case cases[] = {
      {"1.5 s to UInt64", Any(TimePoint{1500ms}), U64, Any(1ULL)},
      {"UInt64 1 to TimePoint", Any(1ULL), Time, Any(TimePoint{1s})},
      {"-1.5 s to UInt64", Any(TimePoint{-1500ms}), U64, Any(kUInt64Max)},
      {"epoch to String", Any(TimePoint{}), Str, Any("1970-01-01T00:00:00.000000000Z")},
      {"1.5 s to String", Any(TimePoint{1500ms}), Str, Any("1970-01-01T00:00:01.500000000Z")},
      {"-1.5 s to String", Any(TimePoint{-1500ms}), Str, Any("1969-12-31T23:59:58.500000000Z")},
      {"nanoseconds to String", Any(march), Str, Any("2024-03-01T12:30:05.000000042Z")},
      {"String with nanoseconds to TimePoint", Any("2024-03-01T12:30:05.000000042Z"), Time, Any(march)},
      {"leap day", Any("2024-02-29T12:00:00Z"), Time, Any(TimePoint{1709208000s})},
      {"no leap day", Any("2023-02-29T12:00:00Z"), Time, kRefused},
      {"hour 24", Any("2024-01-01T24:00:00Z"), Time, kRefused},
      {"no Z", Any("2024-01-01T00:00:00"), Time, kRefused},
      {"ends early", Any("2024-01-01"), Time, kRefused},
      {"after the Z", Any("2024-01-01T00:00:00.123Zjunk"), Time, Any(TimePoint{1704067200s + 123ms})},
      {"short fields", Any("2024-1-2T3:4:5Z"), Time, Any(TimePoint{1704164645s})},
      {"ten fractional digits", Any("2024-01-01T00:00:00.1234567891Z"), Time, kRefused},
      {"beyond the clock", Any("9999-01-01T00:00:00Z"), Time, kRefused},
      {"empty", Any(""), Time, kRefused},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
}

// Text to Path is not refused for bad text; it yields a Path that is invalid. The refusal comes on
// the way back, when an invalid Path is asked for its text. Code that converts text to Path must
// therefore look at valid() itself.
TEST_F(ConversionTests, Paths) {
  const Case cases[] = {
      {"Path to String", Any(Path("a/b")), Str, Any("a/b")},
      {"invalid Path to String", Any(Path("..")), Str, kRefused},
      {"unparsable text to Path", Any(".."), PathType, Any(Path(".."))},
      {"text to Path", Any("C:/x"), PathType, Any(Path("C:/x"))},
  };
  for (const Case& c : cases) {
    expectCase(c);
  }
  // The row above shows only that the result equals Path(".."); this shows that it is invalid.
  EXPECT_FALSE(Any("..").convertTo(PathType).tryGet<Path>()->valid());
}

// canConvertFrom judges by type id, without a value. True means that a conversion exists, not that
// it will succeed: String is a source for Int32, yet "abc" is refused. Ids that are no source, 0
// among them, give false.
TEST_F(ConversionTests, CanConvertFrom) {
  const TypeFunctions& int32 = *typeInfo<int>().functions;
  EXPECT_TRUE(int32.canConvertFrom(typeInfo<std::string>().id));
  EXPECT_TRUE(int32.canConvertFrom(typeInfo<double>().id));
  EXPECT_FALSE(int32.canConvertFrom(typeInfo<bool>().id));
  EXPECT_FALSE(int32.canConvertFrom(TypeId{0}));
  EXPECT_FALSE(int32.canConvertFrom(TypeId{12345}));
  // The entry is null for a type that nothing converts into, so it has to be tested before it is
  // called.
  EXPECT_EQ(typeInfo<BinaryBlob>().functions->convertFrom, nullptr);
  EXPECT_EQ(Any(BinaryBlob{}).tryConvert<std::string>(), std::nullopt);
}

TEST_F(ConversionTests, ArraysConvertWithTheGenericArray) {
  // Specializations register on their first typeInfo use (a field binding, usually).
  (void)typeInfo<Array<long long>>();
  const Any ids(Array<long long>{1, 2});
  const Any generic = ids.convertTo(&typeInfo<Array<Any>>());
  const Array<Any>* elements = generic.tryGet<Array<Any>>();
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->size(), 2u);
  // Each element of the generic array is an Any that keeps the element's own type; nothing is
  // widened or turned into text.
  EXPECT_EQ(&(*elements)[0].type(), &typeInfo<long long>());
  EXPECT_EQ((*elements)[1].tryConvert<long long>(), 2LL);

  // Elements convert one by one according to what each holds: two spellings of the same name, and
  // the UInt32 1, which is kDebug.
  const Any names(Array<Any>{Any("kWarning"), Any("Warning"), Any(1u)});
  const Any levels = names.convertTo(&typeInfo<Array<LogLevel>>());
  ASSERT_NE(levels.tryGet<Array<LogLevel>>(), nullptr);
  EXPECT_EQ(*levels.tryGet<Array<LogLevel>>(), (Array<LogLevel>{LogLevel::kWarning, LogLevel::kWarning, LogLevel::kDebug}));

  // One element that cannot convert refuses the array; there is no shortened result.
  EXPECT_TRUE(Any(Array<Any>{Any("nope")}).convertTo(&typeInfo<Array<LogLevel>>()).empty());
  EXPECT_TRUE(Any(Array<Any>{Any(1LL), Any(std::optional<long long>{})}).convertTo(&typeInfo<Array<long long>>()).empty())
      << "an absent element makes the whole array fail";
  // An engaged optional inside an element counts as its value, here 4, in contrast to the
  // disengaged one above.
  EXPECT_EQ(Any(Array<Any>{Any(std::optional<long long>(4))}).convertTo(&typeInfo<Array<long long>>()).tryGet<Array<long long>>()->at(0), 4);
  // An array without elements is a success that holds an empty array, not a refusal. After a
  // refusal tryGet would have no array to point to.
  EXPECT_TRUE(Any(Array<Any>{}).convertTo(&typeInfo<Array<long long>>()).tryGet<Array<long long>>()->empty());

  Any out(std::string("untouched"));
  EXPECT_FALSE(out.convertFrom(Array<Any>{Any(BinaryBlob{})}, typeInfo<Array<long long>>()));
  EXPECT_TRUE(out.is<std::string>());

  // A typed array names Array<Any> as a source but not itself, so a false answer for the same type
  // does not mean that the types differ.
  const TypeFunctions& int64Array = *typeInfo<Array<long long>>().functions;
  EXPECT_TRUE(int64Array.canConvertFrom(typeInfo<Array<Any>>().id));
  EXPECT_FALSE(int64Array.canConvertFrom(typeInfo<Array<long long>>().id));
  EXPECT_FALSE(int64Array.canConvertFrom(TypeId{12345}));
  EXPECT_TRUE(typeInfo<Array<Any>>().functions->canConvertFrom(typeInfo<Array<long long>>().id));
}

TEST_F(ConversionTests, DictionariesConvertWithTheGenericDictionary) {
  (void)typeInfo<Dictionary<std::string>>();
  Dictionary<std::string> labels;
  labels["b"] = "two";
  labels["a"] = "one";
  const Any generic = Any(labels).convertTo(&typeInfo<Dictionary<Any>>());
  const Dictionary<Any>* values = generic.tryGet<Dictionary<Any>>();
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->size(), 2u);
  // "b" was inserted first, so this shows that the order of insertion does not decide what comes
  // first.
  EXPECT_EQ(values->begin()->key, "a");
  EXPECT_EQ(values->find("b")->value.tryConvert<std::string>(), "two");

  Dictionary<Any> mixed;
  mixed["n"] = Any(5);
  mixed["t"] = Any("text");
  const Any texts = Any(mixed).convertTo(&typeInfo<Dictionary<std::string>>());
  ASSERT_NE(texts.tryGet<Dictionary<std::string>>(), nullptr);
  EXPECT_EQ(texts.tryGet<Dictionary<std::string>>()->find("n")->value, "5") << "values convert through the database";
  // "n" and "t" still convert, but one value without a text form refuses the whole dictionary.
  mixed["x"] = Any(BinaryBlob{});
  EXPECT_TRUE(Any(mixed).convertTo(&typeInfo<Dictionary<std::string>>()).empty());
}

TEST_F(ConversionTests, TextFormsDirectly) {
  // Only truly empty text reads as 0. A single space is not empty, and after skipping it no digits
  // are left, so the next call is refused.
  EXPECT_EQ(parseInt32(""), 0);
  EXPECT_EQ(parseInt32(" "), std::nullopt);
  // The minus wraps at 32 bits: 2^32 - 4294967295 = 1.
  EXPECT_EQ(parseUInt32("-4294967295"), 1u);
  EXPECT_EQ(parseByteCount("-1"), std::nullopt);
  // Hexadecimal 1.8 is 1.5, times 2^1 gives 3. The doubled sign in the next line is no number, so
  // it falls back to 0.0.
  EXPECT_EQ(parseFloat64("0x1.8p1"), 3.0);
  EXPECT_EQ(parseFloat64("+-1"), 0.0);
  EXPECT_TRUE(parseBool("true"));
  // Unlike number text, where the rest is ignored, a trailing space here is enough to miss the
  // match.
  EXPECT_FALSE(parseBool("true "));
  // A time just before the epoch has to borrow a second: it is -1 s plus 876543211 ns, and the
  // round trip must undo that exactly.
  const TimePoint time{std::chrono::nanoseconds{-123456789}};
  EXPECT_EQ(parseTimePoint(formatTimePoint(time)), time);
}

// Time texts across the whole range of the clock's 64-bit nanosecond count, and refused
// beyond it.
TEST_F(ConversionTests, TimeTextsAtTheEndsOfTheRange) {
  struct TimeCase {
    const char* text;
    std::optional<long long> nanoseconds;
  };
  // The earliest time is -9223372037 s + 145224192 ns. The seconds alone, scaled to nanoseconds,
  // already lie below LLONG_MIN, so the sum has to be formed without overflowing on the way. The
  // same holds for days: midnight of 1677-09-21 is out of range and refused, while noon of that
  // day is accepted. One nanosecond past either end is refused.
  const TimeCase cases[] = {
      {"1677-09-21T00:12:43.145224192Z", LLONG_MIN},
      {"1677-09-21T12:00:00.000000000Z", -9223329600000000000LL},
      {"2262-04-11T23:47:16.854775807Z", LLONG_MAX},
      {"1969-12-31T23:59:59.999999999Z", -1},
      {"1677-09-21T00:12:43.145224191Z", std::nullopt},
      {"1677-09-21T00:00:00Z", std::nullopt},
      {"2262-04-11T23:47:16.854775808Z", std::nullopt},
      {"9999-12-31T23:59:59Z", std::nullopt},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TimePoint> read = parseTimePoint(c.text);
    if (!c.nanoseconds) {
      EXPECT_EQ(read, std::nullopt);
      // Any::fromString must refuse the same texts as parseTimePoint.
      Any value;
      EXPECT_FALSE(value.fromString(c.text, typeInfo<TimePoint>()));
      continue;
    }
    // Must be an ASSERT, since read is dereferenced next.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->time_since_epoch().count(), *c.nanoseconds);
    // The text must come back unchanged, and formatting writes nine fraction digits, so an
    // accepted row has to spell out all nine even when they are zero.
    EXPECT_EQ(formatTimePoint(*read), c.text);
  }
}

}  // namespace
}  // namespace fyrne
