/*
 * Checks how Any stores, casts, converts, orders and hashes values, and how the type record it
 * carries decides the outcome. The fixture binds the core types before each test; tests that need
 * further types register them themselves. Three states recur: an empty Any with the invalid
 * record, an Any that knows its type but holds an absent optional, and one with a value. Some
 * expected hashes and flags are exact numbers, so a change of the hash algorithm or of the flags
 * fails here. Unsupported ordering and hashing end the process and are checked in a child process.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using testing::reportAssertionsToStderr;

// Its 200-byte array can't fit into an Any of 64 bytes, so it takes the path of values stored
// outside the Any; the text shows whether a copy is independent.
struct Big {
  std::array<char, 200> bytes{};
  std::string text;
};

// Small values and the common optional texts, dictionaries and arrays sit inline.
static_assert(detail::kAnyStoresInline<int>);
static_assert(detail::kAnyStoresInline<std::optional<std::string>>);
static_assert(detail::kAnyStoresInline<Dictionary<Any>>);
static_assert(detail::kAnyStoresInline<Array<Any>>);
static_assert(detail::kAnyStoresInline<std::optional<Array<long long>>>);
static_assert(!detail::kAnyStoresInline<Big>);
// Fixes the size at compile time: a larger inline buffer or a further member that makes Any grow
// stops the build.
static_assert(sizeof(Any) == 64);

class AnyTest : public testing::TypeDbTest {
protected:
  void SetUp() override {
    testing::TypeDbTest::SetUp();
    bindCore();
  }
};

using AnyTests = AnyTest;
using AnyDeathTest = AnyTest;

TEST_F(AnyTests, EmptyAnysAreEqualAndHashToZero) {
  const Any a;
  const Any b;
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.less(b));
  EXPECT_EQ(a.hash(), 0u);
  EXPECT_FALSE(a.hasValue());
  EXPECT_TRUE(a.empty());
  // An empty Any still refers to a record, so type() can be read without a check for emptiness.
  EXPECT_EQ(&a.type(), &TypeInfo::invalid());
}

TEST_F(AnyTests, AValueCarriesItsOwnTypesRecord) {
  const Any number(5);
  // Addresses are compared: the Any must refer to the very record typeInfo() returns. An
  // optional<int> shares the record of int.
  EXPECT_EQ(&number.type(), &typeInfo<int>());
  EXPECT_EQ(&Any(std::optional<int>(5)).type(), &typeInfo<int>());
  EXPECT_EQ(&Any("text").type(), &typeInfo<std::string>()) << "a literal is held as a String";
  EXPECT_FALSE(Any(5).equals(Any(5LL))) << "Int32 and Int64 are different types";
  EXPECT_TRUE(Any(5).equals(Any(5)));
}

TEST_F(AnyTests, TypedCasts) {
  Any number(5);
  EXPECT_TRUE(number.is<int>());
  EXPECT_FALSE(number.is<long long>());
  // tryGet() gives a pointer to the held value itself, so the write below changes what the Any
  // holds.
  ASSERT_NE(number.tryGet<int>(), nullptr);
  *number.tryGet<int>() = 6;
  EXPECT_EQ(*Any::tryGet<int>(&number), 6);
  EXPECT_EQ(Any::tryGet<int>(static_cast<Any*>(nullptr)), nullptr);
  EXPECT_EQ(number.tryGet<unsigned int>(), nullptr) << "casts never convert";
  EXPECT_EQ(number.tryConvert<long long>(), 6LL) << "conversions do";

  // An optional T counts as T; an absent one is an absent value.
  Any absent(std::optional<int>{});
  // An absent value keeps its type, unlike an empty Any; only access to the value fails.
  EXPECT_TRUE(absent.is<int>());
  EXPECT_EQ(absent.tryGet<int>(), nullptr);
  EXPECT_EQ(absent.tryConvert<int>(), std::nullopt);
  EXPECT_EQ(absent.tryConvert<long long>(), std::nullopt) << "an absent value converts to nothing";
  EXPECT_FALSE(absent.hasValue());
  Any present(std::optional<int>(3));
  EXPECT_EQ(*present.tryGet<int>(), 3);
  EXPECT_TRUE(present.hasValue());
}

TEST_F(AnyTests, TryTakeEmptiesTheAny) {
  Any text(std::string("moved"));
  EXPECT_EQ(text.tryTake<int>(), std::nullopt);
  EXPECT_TRUE(text.is<std::string>()) << "a failed take leaves the Any unchanged";
  EXPECT_EQ(text.tryTake<std::string>(), "moved");
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(&text.type(), &TypeInfo::invalid());

  Any absent(std::optional<std::string>{});
  // nullopt has two meanings here: for a wrong type the Any stays as it was, while for an absent
  // value of the right type it is emptied all the same.
  EXPECT_EQ(absent.tryTake<std::string>(), std::nullopt);
  EXPECT_EQ(&absent.type(), &TypeInfo::invalid());
}

TEST_F(AnyTests, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
  Big big;
  big.text = "heap";
  Any first(big);
  Any copy = first;
  // Big lives outside the Any, so a copy that shared the allocation would change `first` as well.
  copy.tryGet<Big>()->text = "changed";
  EXPECT_EQ(first.tryGet<Big>()->text, "heap");

  Any moved = std::move(first);
  EXPECT_EQ(moved.tryGet<Big>()->text, "heap");
  EXPECT_EQ(&first.type(), &TypeInfo::invalid());  // NOLINT(bugprone-use-after-move)
  Any other = std::move(copy);
  EXPECT_TRUE(first.equals(copy)) << "two moved-from Anys are equal";  // NOLINT(bugprone-use-after-move)

  // The assignments go from an inline int to a Big stored outside and back to an inline text, so
  // each has to release one kind of storage and set up the other.
  Any assigned(1);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.tryGet<Big>()->text, "heap");
  assigned = Any(std::string("inline"));
  EXPECT_EQ(*assigned.tryGet<std::string>(), "inline");
}

TEST_F(AnyTests, ConvertTo) {
  const Any number(7);
  EXPECT_EQ(number.convertTo(&typeInfo<int>()).tryConvert<int>(), 7);
  const Any asAny = number.convertTo(&typeInfo<Any>());
  EXPECT_EQ(&asAny.type(), &typeInfo<int>()) << "the Any type keeps the value's own record";
  // No target type, or the invalid one, gives an empty Any rather than a failure, the same result
  // as a missing route.
  EXPECT_TRUE(number.convertTo(nullptr).empty());
  EXPECT_TRUE(number.convertTo(&TypeInfo::invalid()).empty());
  EXPECT_EQ(number.convertTo(&typeInfo<std::string>()).tryConvert<std::string>(), "7");
  EXPECT_TRUE(number.convertTo(&typeInfo<BinaryBlob>()).empty()) << "no route";
}

TEST_F(AnyTests, FloatingPointEqualityOrderAndHash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal even to itself and neither less nor greater than 1.0, so "not less either way"
  // does not imply equality.
  EXPECT_FALSE(Any(nan).equals(Any(nan)));
  EXPECT_TRUE(Any(0.0).equals(Any(-0.0)));
  // The two zeros differ in their sign bit but compare equal, so they must hash alike; hashing the
  // raw bytes would break that.
  EXPECT_EQ(Any(0.0).hash(), Any(-0.0).hash());
  EXPECT_EQ(Any(0.0f).hash(), Any(-0.0f).hash());
  EXPECT_FALSE(Any(nan).less(Any(1.0)));
  EXPECT_FALSE(Any(1.0).less(Any(nan)));
  EXPECT_TRUE(Any(-1.0).less(Any(1.0)));
}

TEST_F(AnyTests, AbsentValuesEqualNothingAndOrderFirst) {
  const Any absent(std::optional<int>{});
  const Any alsoAbsent(std::optional<int>{});
  // Two absent values are not equal although neither orders before the other, so equality can't be
  // derived from less().
  EXPECT_FALSE(absent.equals(alsoAbsent));
  EXPECT_FALSE(absent.less(alsoAbsent));
  EXPECT_FALSE(alsoAbsent.less(absent));
  EXPECT_TRUE(absent.less(Any(0)));
  EXPECT_FALSE(Any(0).less(absent));
  EXPECT_TRUE(Any(std::optional<int>(3)).equals(Any(3)));
}

TEST_F(AnyTests, TextsAndBytesOrderUnsigned) {
  EXPECT_TRUE(Any(std::string("ab")).less(Any(std::string("abc"))));
  // "z" is 0x7A and the other text starts with 0xC3. Read as a signed char that byte would be -61
  // and the order would turn around.
  EXPECT_TRUE(Any(std::string("z")).less(Any(std::string("\xC3\xA9"))));
  // An empty text does not hash to 0 as an empty Any does.
  EXPECT_EQ(Any(std::string()).hash(), 0xcbf29ce484222325ULL);
  EXPECT_EQ(Any(std::string_view("a")).hash(), 0xaf63dc4c8601ec8cULL);
  // As a signed byte 200 would be -56 and sort before 2.
  EXPECT_TRUE(Any(BinaryBlob{1, 2}).less(Any(BinaryBlob{1, 200})));
  EXPECT_TRUE(Any(BinaryBlob{1, 2}).equals(Any(BinaryBlob{1, 2})));
}

TEST_F(AnyTests, CountsTimesAndEnums) {
  // 1 << 63 would be negative in a signed 64-bit comparison. Times do need a signed one: a second
  // before the epoch comes first.
  EXPECT_TRUE(Any(ByteSize(1u)).less(Any(ByteSize(1ULL << 63))));
  EXPECT_TRUE(Any(TimePoint{std::chrono::seconds{-1}}).less(Any(TimePoint{})));
  EXPECT_EQ(Any(LogLevel::kTrace).hash(), 0x4d25767f9dce13f5ULL) << "four zero bytes";
  EXPECT_TRUE(Any(LogLevel::kInfo).less(Any(LogLevel::kWarning)));
  EXPECT_TRUE(Any(TypeSet{TypeId{1}}).equals(Any(TypeSet{TypeId{1}})));
  // Listing the same id twice is not the same as listing it once: duplicates count in the
  // comparison.
  EXPECT_FALSE(Any(TypeSet{TypeId{1}}).equals(Any(TypeSet{TypeId{1}, TypeId{1}})));
  EXPECT_TRUE(Any(Path("a/b")).equals(Any(Path("a/b"))));
  EXPECT_EQ(Any(Path("abc")).hash(), 0x1a47e90bULL);
}

TEST_F(AnyTests, TypeEntriesLookAtTheHeldValue) {
  const TypeFunctions& int32 = *typeInfo<int>().functions;
  // An entry's hasValue() is true only for an Any of its own type whose value is present; a long
  // long or an absent int gives false.
  EXPECT_TRUE(int32.hasValue(Any(1)));
  EXPECT_FALSE(int32.hasValue(Any(1LL)));
  EXPECT_FALSE(int32.hasValue(Any(std::optional<int>{})));
  EXPECT_EQ(int32.factory().tryConvert<int>(), 0);
  EXPECT_TRUE(typeInfo<Any>().functions->factory().empty());
  EXPECT_EQ(typeInfo<Array<Any>>().functions->factory().tryGet<Array<Any>>()->size(), 0u);

  // A source without a conversion gives an empty Any, not a failure.
  EXPECT_TRUE(typeInfo<LogLevel>().functions->convertFrom(Any(BinaryBlob{})).empty());
  EXPECT_FALSE(typeInfo<LogLevel>().functions->canConvertFrom(TypeId{0}));
  EXPECT_TRUE(typeInfo<LogLevel>().functions->canConvertFrom(typeInfo<std::string>().id));
}

TEST_F(AnyTests, RecordsWithoutEqualityCompareByFieldsOtherTypesNever) {
  db().registerAnonymousType<Nothing>();
  EXPECT_EQ(typeInfo<Nothing>().flags, 0x107u);
  const Any nothing(Nothing{});
  EXPECT_TRUE(nothing.equals(nothing)) << "a record without equality compares its fields (none)";
  db().registerAnonymousType<Big>();
  EXPECT_EQ(typeInfo<Big>().flags, 0x103u);
  EXPECT_TRUE(Any(Big{}).equals(Any(Big{})));

  // Registering Big again, now as a primitive, changes how the same C++ type compares, so this
  // step has to follow the checks above.
  db().registerPrimitive<Big>("Big");
  const Any big(Big{});
  EXPECT_FALSE(big.equals(big)) << "a primitive without equality is not even equal to itself";
}

TEST_F(AnyTests, ContainersHoldAnysAndCompareElementWise) {
  Dictionary<Any> a;
  a["key"] = Any(5);
  Dictionary<Any> b = a;
  EXPECT_TRUE(Any(a).equals(Any(b)));
  // The key and the number stay the same; Int64 in place of Int32 alone makes the dictionaries
  // differ.
  b["key"] = Any(5LL);
  EXPECT_FALSE(Any(a).equals(Any(b)));
  EXPECT_FALSE(Any(Array<Any>{Any(1)}).equals(Any(Array<Any>{Any(1), Any(2)})));
}

TEST_F(AnyDeathTest, OrderAndHashOfTypesWithoutThemAreAssertions) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)Any(TypeSet{}).less(Any(TypeSet{}));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in Any.cpp");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)Any(ByteSize{}).hash();
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in Any.cpp");
  // Calling the type's entry directly with an absent int fails in the entry's own assertion, in
  // another file than the two cases above.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)typeInfo<int>().functions->hash(Any(std::optional<int>{}));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
}

}  // namespace
}  // namespace fyrne
