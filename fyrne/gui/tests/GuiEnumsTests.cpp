#include "fyrne/gui/GuiEnums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/StyleNameSet.h"
#include "support/ConversionCases.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

using testing::ConversionCase;
using testing::expectConversions;
using testing::GuiTypesTest;

// Texts and numbers into enumerations, through the registry as documents and scripts convert
// them. An empty `expected` means refused (the invalid Any).
TEST_F(GuiTypesTest, EnumConversions) {
  const TypeInfo& justify = typeInfo<JustifyContent>();
  const TypeInfo& keyCode = typeInfo<KeyCode>();
  const TypeInfo& modifier = typeInfo<KeyModifier>();
  const TypeInfo& ease = typeInfo<Ease>();
  const ConversionCase cases[] = {
      // Exact name, then the name without "k" in any case, then a number.
      {"kFlexStart", Any("kFlexStart"), justify, Any(JustifyContent::kFlexStart)},
      {"flexstart", Any("flexstart"), justify, Any(JustifyContent::kFlexStart)},
      {"FLEXSTART", Any("FLEXSTART"), justify, Any(JustifyContent::kFlexStart)},
      {"spaceBetween", Any("spaceBetween"), justify, Any(JustifyContent::kSpaceBetween)},
      {"kflexstart", Any("kflexstart"), justify, Any()},
      {"KFLEXSTART", Any("KFLEXSTART"), justify, Any()},
      {"text 3", Any("3"), justify, Any(JustifyContent::kSpaceBetween)},
      {"text 6", Any("6"), justify, Any()},
      // The folded pass comes before the number pass; only listed key codes are accepted.
      {"key 5", Any("5"), keyCode, Any(KeyCode::k5)},
      {"key kp5", Any("kp5"), keyCode, Any(KeyCode::kKp5)},
      {"key f12", Any("f12"), keyCode, Any(KeyCode::kF12)},
      {"key 32", Any("32"), keyCode, Any(KeyCode::kSpace)},
      {"key 33", Any("33"), keyCode, Any()},
      {"key UInt32 33", Any(33u), keyCode, Any()},
      {"key Int32 121", Any(121), keyCode, Any()},
      {"key Int32 120", Any(120), keyCode, Any(KeyCode::kEnter)},
      {"key Int64 353", Any(353LL), keyCode, Any(KeyCode::kRMeta)},
      // Single modifier bits only: 3 (shift and ctrl) is no KeyModifier.
      {"modifier UInt32 3", Any(3u), modifier, Any()},
      {"modifier Int32 4", Any(4), modifier, Any(KeyModifier::kAlt)},
      {"modifier UInt32 4", Any(4u), modifier, Any(KeyModifier::kAlt)},
      {"modifier alt", Any("alt"), modifier, Any(KeyModifier::kAlt)},
      {"kAlt to text", Any(KeyModifier::kAlt), typeInfo<std::string>(), Any("kAlt")},
      // Numbers as std::stoul reads them, within the listed range.
      {"ease 2x", Any("2x"), ease, Any(Ease::kInOut)},
      {"ease Int64 2^32", Any(0x100000000LL), ease, Any()},
      {"ease Int32 -1", Any(-1), ease, Any()},
      {"kIn to Int32", Any(Ease::kIn), typeInfo<int>(), Any(1)},
      {"engaged optional kInOut to Int32", Any(std::optional<Ease>(Ease::kInOut)), typeInfo<int>(), Any(2)},
      {"empty optional Ease to Int32", Any(std::optional<Ease>{}), typeInfo<int>(), Any()},
      {"cursor UInt32 20", Any(20u), typeInfo<MouseCursor>(), Any(MouseCursor::kNone)},
      {"cursor UInt32 21", Any(21u), typeInfo<MouseCursor>(), Any()},
      // Ids take every 32-bit value, and no other.
      {"PropId 2^31 to UInt32", Any(PropId{0x80000000u}), typeInfo<unsigned int>(), Any(0x80000000u)},
      {"PropId from Int64 -1", Any(-1LL), typeInfo<PropId>(), Any()},
      // Style names: text only.
      {"two style names to text", Any(*Any("a b").tryConvert<StyleNameSet>()), typeInfo<std::string>(),
       Any("a b")},
      {"no style names to text", Any(StyleNameSet{}), typeInfo<std::string>(), Any("")},
      {"Ease 7 to text", Any(static_cast<Ease>(7)), typeInfo<std::string>(), Any("7")},
      {"TextAlign center", Any("center"), typeInfo<gfx::HorizontalAlign>(), Any(gfx::HorizontalAlign::kCenter)},
      {"TextWrap 3", Any(3), typeInfo<gfx::TextWrap>(), Any()},
      {"LengthUnit 6", Any("6"), typeInfo<Length::Unit>(), Any(Length::Unit::kUndefined)},
      {"LengthUnit 7", Any(7u), typeInfo<Length::Unit>(), Any()},
      {"AngleUnit degrees", Any("degrees"), typeInfo<Angle::Unit>(), Any(Angle::Unit::kDegrees)},
      {"AngleUnit 2", Any("2"), typeInfo<Angle::Unit>(), Any()},
  };
  expectConversions(cases);
  EXPECT_EQ(typeInfo<Ease>().functions->getEnumName(7), std::string_view{});
}

// Names read and written, as documents and style sheets write enum values: the exact name, the
// name without "k" in any case (before numbers), a listed decimal number read as strtoul reads it;
// a value without a name is written as its number. Ids have numbers only.
TEST_F(GuiTypesTest, EnumNames) {
  const TypeInfo& ease = typeInfo<Ease>();
  const TypeInfo& keyCode = typeInfo<KeyCode>();
  const TypeInfo& modifier = typeInfo<KeyModifier>();
  const TypeInfo& text = typeInfo<std::string>();
  const ConversionCase cases[] = {
      {"kInOut", Any("kInOut"), ease, Any(Ease::kInOut)},
      {"InOut", Any("InOut"), ease, Any(Ease::kInOut)},
      {"inout", Any("inout"), ease, Any(Ease::kInOut)},
      {"INOUT", Any("INOUT"), ease, Any(Ease::kInOut)},
      {"kinout", Any("kinout"), ease, Any()},
      {"' kInOut'", Any(" kInOut"), ease, Any()},
      {"3", Any("3"), ease, Any()},
      {"-1", Any("-1"), ease, Any()},
      {"abc", Any("abc"), ease, Any()},
      {"4294967296", Any("4294967296"), ease, Any()},
      {"empty", Any(""), ease, Any()},
      {"2", Any("2"), ease, Any(Ease::kInOut)},
      {"' 2'", Any(" 2"), ease, Any(Ease::kInOut)},
      {"+2", Any("+2"), ease, Any(Ease::kInOut)},
      {"2abc", Any("2abc"), ease, Any(Ease::kInOut)},
      {"key a", Any("a"), keyCode, Any(KeyCode::kA)},
      {"key A", Any("A"), keyCode, Any(KeyCode::kA)},
      {"key kA", Any("kA"), keyCode, Any(KeyCode::kA)},
      {"key 65", Any("65"), keyCode, Any(KeyCode::kA)},
      {"key k", Any("k"), keyCode, Any(KeyCode::kK)},
      {"key 0 is the name k0", Any("0"), keyCode, Any(KeyCode::k0)},
      {"key 48", Any("48"), keyCode, Any()},
      {"key 121", Any("121"), keyCode, Any()},
      {"key 120", Any("120"), keyCode, Any(KeyCode::kEnter)},
      {"modifier 3", Any("3"), modifier, Any()},
      {"modifier shift", Any("shift"), modifier, Any(KeyModifier::kShift)},
      {"modifier 8", Any("8"), modifier, Any(KeyModifier::kMeta)},
      {"Display none", Any("none"), typeInfo<Display>(), Any(Display::kNone)},
      {"TextWrap NONE", Any("NONE"), typeInfo<gfx::TextWrap>(), Any(gfx::TextWrap::kNone)},
      {"PropId -1", Any("-1"), typeInfo<PropId>(), Any(PropId{4294967295u})},
      {"PropId 123", Any("123"), typeInfo<PropId>(), Any(PropId{123})},
      {"PropId abc", Any("abc"), typeInfo<PropId>(), Any()},
      {"Ease 5 written", Any(static_cast<Ease>(5)), text, Any("5")},
      {"KeyCode 48 written", Any(static_cast<KeyCode>(48)), text, Any("48")},
      {"KeyModifier 3 written", Any(static_cast<KeyModifier>(3)), text, Any("3")},
      {"prop id of text written", Any(static_cast<PropId>(hashStringId("text"))), text, Any("3185987134")},
  };
  expectConversions(cases);
}

// Every enumeration of the module: its names print and read back as its values, each value
// has its attribute group, and the default is the value 0.
TEST_F(GuiTypesTest, EveryEnumRoundTripsItsNames) {
  const ModuleInfo& module = *typeInfo<Ease>().module;
  int enums = 0;
  for (const TypeInfo* type : module.primitives) {
    if (!type->isEnum()) {
      continue;
    }
    SCOPED_TRACE(type->name);
    const TypeFunctions& f = *type->functions;
    const Any zero = f.factory();
    EXPECT_EQ(zero.tryConvert<unsigned int>(), 0u);
    const auto& values = f.getEnumValues();
    const bool named = type->name != "PropId" && type->name != "TagId";
    EXPECT_EQ(values.empty(), !named);
    for (std::uint32_t value : values) {
      const std::string_view name = f.getEnumName(value);
      ASSERT_TRUE(name.starts_with("k")) << value;
      Any asNumber;
      ASSERT_TRUE(asNumber.convertFrom(value, *type));
      EXPECT_EQ(asNumber.tryConvert<std::string>(), std::string(name));
      Any fromName;
      ASSERT_TRUE(fromName.fromString(name, *type)) << name;
      EXPECT_TRUE(fromName.equals(asNumber)) << name;
      EXPECT_NE(&type->meta->findChild(value), &Attributes::emptyGroup()) << name;
    }
    ++enums;
  }
  EXPECT_EQ(enums, 30);  // the two units, PropId, TagId, the 24 enumerations and the scroll box's two

  EXPECT_EQ(typeInfo<KeyCode>().functions->getEnumValues().size(), 96u);
  EXPECT_EQ(typeInfo<MouseCursor>().functions->getEnumValues().size(), 21u);
  EXPECT_EQ(*typeInfo<KeyModifier>().functions->factory().tryGet<KeyModifier>(), KeyModifier::kNone);
  EXPECT_EQ(*typeInfo<KeyCode>().functions->factory().tryGet<KeyCode>(), KeyCode::kUnknown);
  EXPECT_EQ(*typeInfo<Position>().functions->factory().tryGet<Position>(), Position::kRelative);
  EXPECT_EQ(*typeInfo<FlexAlign>().functions->factory().tryGet<FlexAlign>(), FlexAlign::kStretch);
}

TEST_F(GuiTypesTest, EnumEqualityHashAndOrder) {
  const TypeFunctions& f = *typeInfo<Tween>().functions;
  const Any lin(Tween::kLin);
  const Any otherLin(Tween::kLin);
  EXPECT_TRUE(f.equals(lin, otherLin));
  EXPECT_EQ(f.hash(lin), f.hash(otherLin));
  EXPECT_NE(f.hash(lin), f.hash(Any(Tween::kStep)));
  EXPECT_FALSE(f.equals(lin, Any()));
  EXPECT_TRUE(f.less(Any(), Any(Tween::kStep)));
  EXPECT_FALSE(f.less(Any(Tween::kStep), Any()));
  EXPECT_TRUE(f.less(Any(Tween::kStep), lin));
  // Values compare as unsigned numbers, the signed text enumerations too.
  EXPECT_TRUE(typeInfo<gfx::TextWrap>().functions->less(Any(gfx::TextWrap::kBreakWord),
                                                        Any(static_cast<gfx::TextWrap>(-1))));
}

}  // namespace
}  // namespace fyrne::gui
