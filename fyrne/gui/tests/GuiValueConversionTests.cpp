/*
 * Checks value conversion, equality and unit arithmetic for the small GUI value types against
 * tables of literal inputs and results. The conversion table goes through the type registry, while
 * the slot test calls the entries of a type's function table directly, so both routes to a
 * converter are covered. Values travel inside an Any, and a refused conversion shows as an Any
 * that is empty and has no valid type. The tests share the GuiTypesTest fixture, and the last of
 * them call the members of the types without any registry lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ConversionIndex.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/TagId.h"
#include "support/ConversionCases.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

using testing::ConversionCase;
using testing::expectConversions;
using testing::GuiTypesTest;

// NaN differs from itself, so it can stand as a source in the conversion table but not as an
// expected result there.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The expected result when a Float64 such as 1e300 is too large for the float inside a Length,
// and, negated, a source that must clamp to the lowest Int32.
constexpr float kInf = std::numeric_limits<float>::infinity();

Length points(float value) { return Length{value, Length::Unit::kPoints}; }

// Conversions of Length, Angle, their units and the ids with texts and numbers, each through the
// registry as a prop value or document attribute is read. An empty `expected` means refused (the
// invalid Any).
TEST_F(GuiTypesTest, ValueTypeConversions) {
  using Unit = Length::Unit;
  // Each row holds a label, the source, the target type and the expected Any. UInt64 2^32 to
  // LengthUnit guards the order of steps: cut to 32 bits before the range check it would become 0
  // and pass as kPoints. The clamping rows sit at the edges: 4294967296.0f is exactly one above
  // the UInt32 maximum and gives 4294967295, and -0.5 truncates to 0. To Bool, the number is
  // compared with zero, so NaN gives true. Text "-1" wraps to 4294967295 as a TagId, while the
  // number -5 is refused.
  const ConversionCase cases[] = {
      // Texts as the document reader reads them, and back.
      {"empty text to Length", Any(""), typeInfo<Length>(), Any(Length{0, Unit::kUndefined})},
      {"undefined Length to text", Any(Length{0, Unit::kUndefined}), typeInfo<std::string>(), Any("")},
      {"12.5px", Any("12.5px"), typeInfo<Length>(), Any(points(12.5f))},
      {"% alone", Any("%"), typeInfo<Length>(), Any()},
      {"abc to Length", Any("abc"), typeInfo<Length>(), Any()},
      {"engaged optional 5% to text", Any(std::optional<Length>(Length{5, Unit::kPercentage})),
       typeInfo<std::string>(), Any("5%")},
      {"empty optional Length to text", Any(std::optional<Length>{}), typeInfo<std::string>(), Any()},
      {"90 deg", Any("90 deg"), typeInfo<Angle>(), Any(Angle{90, Angle::Unit::kDegrees})},
      {"deg alone", Any("deg"), typeInfo<Angle>(), Any()},
      {"90 degrees to text", Any(Angle{90, Angle::Unit::kDegrees}), typeInfo<std::string>(), Any("90deg")},
      {"2.9% to Int32", Any(Length{2.9f, Unit::kPercentage}), typeInfo<int>(), Any(2)},
      {"2.9% to Bool", Any(Length{2.9f, Unit::kPercentage}), typeInfo<bool>(), Any(true)},
      {"-2.9 to Int32", Any(points(-2.9f)), typeInfo<int>(), Any(-2)},
      {"auto to Bool", Any(Length{0, Unit::kAuto}), typeInfo<bool>(), Any(false)},
      {"Int32 7 to Length", Any(7), typeInfo<Length>(), Any(points(7))},
      {"Int32 7 to Angle", Any(7), typeInfo<Angle>(), Any(Angle{7, Angle::Unit::kRadians})},
      {"Bool true to Length", Any(true), typeInfo<Length>(), Any(points(1))},
      // Units: the listed values only.
      {"Int32 6 to LengthUnit", Any(6), typeInfo<Unit>(), Any(Unit::kUndefined)},
      {"Int32 7 to LengthUnit", Any(7), typeInfo<Unit>(), Any()},
      {"Int32 -1 to LengthUnit", Any(-1), typeInfo<Unit>(), Any()},
      {"UInt64 2^32 to LengthUnit", Any(4294967296ULL), typeInfo<Unit>(), Any()},
      {"UInt32 1 to AngleUnit", Any(1u), typeInfo<Angle::Unit>(), Any(Angle::Unit::kDegrees)},
      {"UInt32 2 to AngleUnit", Any(2u), typeInfo<Angle::Unit>(), Any()},
      {"kPercentage to text", Any(Unit::kPercentage), typeInfo<std::string>(), Any("kPercentage")},
      // Numbers.
      {"90 degrees to Float32", Any(Angle{90, Angle::Unit::kDegrees}), typeInfo<float>(), Any(90.0f)},
      {"2.5 radians to Float64", Any(Angle{2.5f, Angle::Unit::kRadians}), typeInfo<double>(), Any(2.5)},
      {"Float32 -2.7 to Length", Any(-2.7f), typeInfo<Length>(), Any(points(-2.7f))},
      {"Float64 1e300 to Length", Any(1e300), typeInfo<Length>(), Any(points(kInf))},
      {"Int64 -9 to Length", Any(-9LL), typeInfo<Length>(), Any(points(-9))},
      {"Bool true to Angle", Any(true), typeInfo<Angle>(), Any(Angle{1, Angle::Unit::kRadians})},
      {"UInt32 3 to Angle", Any(3u), typeInfo<Angle>(), Any(Angle{3, Angle::Unit::kRadians})},
      // Toward zero, whatever the unit.
      {"-2.7% to Int32", Any(Length{-2.7f, Length::Unit::kPercentage}), typeInfo<int>(), Any(-2)},
      {"2.9 to UInt64", Any(points(2.9f)), typeInfo<unsigned long long>(), Any(2ULL)},
      // NaN and values beyond the range: 0 and the nearest end, never undefined.
      {"NaN to Int32", Any(points(kNaN)), typeInfo<int>(), Any(0)},
      {"NaN to UInt64", Any(points(kNaN)), typeInfo<unsigned long long>(), Any(0ULL)},
      {"1e20 to Int32", Any(points(1e20f)), typeInfo<int>(), Any(2147483647)},
      {"-1e20 to Int32", Any(points(-1e20f)), typeInfo<int>(), Any(std::numeric_limits<int>::min())},
      {"1e20 to Int64", Any(points(1e20f)), typeInfo<long long>(), Any(std::numeric_limits<long long>::max())},
      {"-1e20 to Int64", Any(points(-1e20f)), typeInfo<long long>(), Any(std::numeric_limits<long long>::min())},
      {"1e20 to UInt64", Any(points(1e20f)), typeInfo<unsigned long long>(),
       Any(std::numeric_limits<unsigned long long>::max())},
      {"-inf to Int32", Any(points(-kInf)), typeInfo<int>(), Any(std::numeric_limits<int>::min())},
      {"-3 to UInt32", Any(points(-3)), typeInfo<unsigned int>(), Any(0u)},
      {"-0.5 to UInt32", Any(points(-0.5f)), typeInfo<unsigned int>(), Any(0u)},
      {"4294967296 to UInt32", Any(points(4294967296.0f)), typeInfo<unsigned int>(), Any(4294967295u)},
      {"0 to Bool", Any(points(0)), typeInfo<bool>(), Any(false)},
      {"NaN to Bool", Any(points(kNaN)), typeInfo<bool>(), Any(true)},
      // Ids: every 32-bit value, read from text as std::stoul reads it.
      {"text 12 to TagId", Any("12"), typeInfo<TagId>(), Any(TagId{12})},
      {"text -1 to TagId", Any("-1"), typeInfo<TagId>(), Any(TagId{4294967295u})},
      {"text 4294967296 to TagId", Any("4294967296"), typeInfo<TagId>(), Any()},
      {"empty text to TagId", Any(""), typeInfo<TagId>(), Any()},
      {"Int32 -5 to TagId", Any(-5), typeInfo<TagId>(), Any()},
      {"UInt64 2^32 to PropId", Any(4294967296ULL), typeInfo<PropId>(), Any()},
      {"UInt32 to PropId", Any(4294967295u), typeInfo<PropId>(), Any(PropId{4294967295u})},
      {"PropId 2^31 to Int32", Any(PropId{0x80000000u}), typeInfo<int>(), Any()},
      {"PropId 2^31 to Int64", Any(PropId{0x80000000u}), typeInfo<long long>(), Any(2147483648LL)},
      {"TagId to text", Any(TagId{12}), typeInfo<std::string>(), Any("12")},
  };
  expectConversions(cases);
}

// The conversion slots of the function table, as code that holds only ids uses them.
TEST_F(GuiTypesTest, ConversionSlots) {
  // A reference into the type's record, so the slots below are the registered ones and not a copy.
  const TypeFunctions& length = *typeInfo<Length>().functions;
  EXPECT_TRUE(length.convertFrom(Any("50%")).equals(Any(Length{50, Length::Unit::kPercentage})));
  // A refusal has to show in both ways callers may test for it: the Any is empty, and its type is
  // not valid. The same pair of types is then tried through convertTo, which starts from the
  // source side.
  const Any fromColor = length.convertFrom(Any(gfx::Color4<float>{1, 1, 1, 1}));
  EXPECT_TRUE(fromColor.empty());
  EXPECT_FALSE(fromColor.type().isValid());
  EXPECT_TRUE(Any(gfx::Color4<float>{}).convertTo(&typeInfo<Length>()).empty());

  const TypeFunctions& vec2f = *typeInfo<gfx::Vector2<float>>().functions;
  // canConvertFrom answers from an id alone, with no value at hand. Two components accept
  // whole-number components and text but not three components, and an id made from an unregistered
  // name must give false.
  EXPECT_TRUE(vec2f.canConvertFrom(typeInfo<gfx::Vector2<int>>().id));
  EXPECT_TRUE(vec2f.canConvertFrom(typeInfo<std::string>().id));
  EXPECT_FALSE(vec2f.canConvertFrom(typeInfo<gfx::Vector3<float>>().id));
  EXPECT_FALSE(vec2f.canConvertFrom(makeTypeId("gui", "NoSuchType")));

  // A converter takes only its own source type: the one from UInt32, handed an Int32, gives
  // nothing (an Any holding an Int32 is converted by the Int32 one).
  const auto& easeIndex = fyrne::detail::ConversionIndex<Ease>::get().to;
  // The index is keyed by the address of the source type's record, so the lookup needs the
  // registered object itself. The assertion below keeps the test from dereferencing the end
  // iterator.
  const auto fromUInt32 = easeIndex.find(&typeInfo<unsigned int>());
  ASSERT_NE(fromUInt32, easeIndex.end());
  EXPECT_EQ(fromUInt32->second(Any(2u)), Ease::kInOut);
  // 2 and 2u hold the same number; only the type in the Any differs, and that alone must turn the
  // result into nullopt.
  EXPECT_EQ(fromUInt32->second(Any(2)), std::nullopt);

  // An optional counts as holding its type only when engaged.
  const Any empty(std::optional<Length>{});
  EXPECT_FALSE(length.hasValue(empty));
  EXPECT_EQ(Any::tryGet<Length>(&empty), nullptr);
  EXPECT_TRUE(length.hasValue(Any(std::optional<Length>(points(4)))));
  // An engaged optional is unwrapped before the converter is chosen, so "4" is parsed as plain
  // text, and a number without a unit means points.
  EXPECT_TRUE(length.convertFrom(Any(std::optional<std::string>("4"))).equals(Any(points(4))));
}

TEST_F(GuiTypesTest, DefaultsAndEquality) {
  // The factory returns a temporary Any, and tryGet points into it; the pointer is valid only
  // until the end of this expression. The parentheses around the braced value keep the macro from
  // splitting it at the comma.
  EXPECT_EQ(*typeInfo<Length>().functions->factory().tryGet<Length>(), (Length{0, Length::Unit::kUndefined}));
  EXPECT_EQ(*typeInfo<Angle>().functions->factory().tryGet<Angle>(), (Angle{0, Angle::Unit::kRadians}));
  // Tested through empty() because two states cannot be compared, as the last check of this test
  // shows.
  EXPECT_TRUE(typeInfo<KeyModifierState>().functions->factory().tryGet<KeyModifierState>()->empty());

  EXPECT_TRUE(Any(points(1)).equals(Any(points(1))));
  // The unit takes part in equality: one point and one percent share the number 1 but differ.
  EXPECT_FALSE(Any(points(1)).equals(Any(Length{1, Length::Unit::kPercentage})));
  EXPECT_FALSE(Any(points(kNaN)).equals(Any(points(kNaN))));
  // The same set of modifiers held twice never compares equal: the type has no equality.
  EXPECT_FALSE(Any(KeyModifierState{0x3}).equals(Any(KeyModifierState{0x3})));
}

TEST_F(GuiTypesTest, UnitHelpers) {
  struct AngleCase {
    Angle angle;
    float radians;
  };
  // The comparison is exact, so toRad must round to these very floats: 180 degrees gives the float
  // nearest to pi, -90 gives minus half of it, and a value already in radians passes through
  // unchanged.
  const AngleCase angles[] = {
      {{180, Angle::Unit::kDegrees}, 3.1415927f},
      {{-90, Angle::Unit::kDegrees}, -1.5707964f},
      {{2, Angle::Unit::kRadians}, 2},
  };
  for (const AngleCase& c : angles) {
    EXPECT_EQ(c.angle.toRad(), (Angle{c.radians, Angle::Unit::kRadians})) << c.angle.value;
  }

  struct LengthCase {
    Length length;
    float reference;
    float points;
  };
  // The reference matters to percentages only: 50% of 200 is 100 and -25% of 80 is -20, while 12
  // points stay 12 whatever the reference. The sign is kept, not clamped.
  const LengthCase lengths[] = {
      {{50, Length::Unit::kPercentage}, 200, 100},
      {{12, Length::Unit::kPoints}, 200, 12},
      {{-25, Length::Unit::kPercentage}, 80, -20},
  };
  for (const LengthCase& c : lengths) {
    // c.points is the expected number; the call around it is the helper at the top, which makes a
    // Length of it.
    EXPECT_EQ(c.length.toPoints(c.reference), points(c.points)) << c.length.value;
  }

  EXPECT_TRUE(KeyModifierState{}.empty());
  // One set bit is enough to make the state non-empty.
  EXPECT_FALSE(KeyModifierState{0x8}.empty());
}

}  // namespace
}  // namespace fyrne::gui
