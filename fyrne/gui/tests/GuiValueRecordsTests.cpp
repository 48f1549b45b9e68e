/*
 * Pins down what the GUI module registers and how its values behave once stored in an Any. The
 * first two tests print the records and enumerations as text and compare it with literal listings,
 * so a changed id, flag, slot, name or number appears as a text difference. The operation tests
 * then run the factory, equals, less, hash and field setter entries over case tables. The last
 * tests copy and move windows, images, name sets and a dialog through Any to check ownership: a
 * copy must have its own storage, or its own weak reference, and leave the source untouched.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Attributes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/StyleNameSet.h"
#include "fyrne/gui/Window.h"
#include "fyrne/gui/actions/ShowNativeFolderDialog.h"
#include "dom/Dom.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "support/GuiTypesFixture.h"
#include "support/TypeEntries.h"

namespace fyrne::gui {
namespace {

using testing::filledEntries;
using testing::GuiTypesTest;
using testing::ScriptEntries;
using Vec2F = gfx::Vector2<float>;

// The 43 named records of the module in registration order: the value types, enumerations and
// handles, then WindowState and AppStartEvent. The seven anonymous records bound between them
// are in no list of the module.
std::vector<const TypeInfo*> namedValueRecords() {
  // The module is reached through the record of Length. The vector holds pointers to the
  // registered records and does not own them.
  const ModuleInfo& module = *typeInfo<Length>().module;
  std::vector<const TypeInfo*> records(module.primitives.begin(), module.primitives.end());
  // The 43 primitives take positions 1 to 43 in the listing, so the model becomes 44 and the event
  // 45.
  records.push_back(module.models.at(0));
  records.push_back(module.events.at(0));
  return records;
}

// Ids are written out, not recomputed, so a change of the id hash or of a registered name shows.
// E stands for the entries of every enumeration.
TEST_F(GuiTypesTest, GoldenRecordListing) {
  // Compared as text, so the words must stand in the order filledEntries writes them. An
  // enumeration that lacks one slot no longer matches, and its row then spells out its entries
  // instead of E.
  const std::string enumEntries =
      "factory equals less hash hasValue getEnumName getEnumValues convertFrom canConvertFrom";
  std::string listing;
  int position = 0;
  for (const TypeInfo* type : namedValueRecords()) {
    const std::string entries = filledEntries(*type->functions, ScriptEntries::kLeftOut);
    // The width of 2 puts a space before one-digit positions. The id width of ten counts the 0x,
    // leaving eight digits, so GuiElement keeps its leading zero in 0x0e913266. The position rises
    // before it is printed and so starts at 1.
    listing += fmt::format("{:2} {} {:#010x} {} {:#x} {}\n", ++position, type->name,
                           static_cast<std::uint32_t>(type->id), type->fullName,
                           static_cast<std::uint32_t>(type->flags), entries == enumEntries ? "E" : entries);

    SCOPED_TRACE(type->name);
    EXPECT_EQ(type->generation, 0u);
    const Any made = type->functions->factory();
    // Compared by address: the made value must refer to this very record, not to another one with
    // the same contents. The default must also count as held, which an empty optional would not.
    EXPECT_EQ(&made.type(), type);
    EXPECT_TRUE(type->functions->hasValue(made));
  }
  // One comparison of the whole text. A record inserted in the middle also shifts the positions of
  // all later rows, so the order of registration is pinned too. PropId and TagId carry the
  // enumeration flag 0x8 and the full set of enumeration entries, which is why they appear in the
  // enumeration tests as well. GuiElement has hash but no less, and KeyModifierState has no
  // equals, which decides how the case tables below can use them.
  EXPECT_EQ(listing,
            " 1 Length 0xc1fa3813 gui.primitives.Length 0x2 factory equals hasValue convertFrom canConvertFrom\n"
            " 2 LengthUnit 0x55200b89 gui.primitives.LengthUnit 0x8 E\n"
            " 3 Angle 0x81fb148a gui.primitives.Angle 0x2 factory equals hasValue convertFrom canConvertFrom\n"
            " 4 AngleUnit 0x113e686c gui.primitives.AngleUnit 0x8 E\n"
            " 5 Color 0x5526ee5a gui.primitives.Color 0x2 factory equals hasValue convertFrom canConvertFrom\n"
            " 6 Vec2F 0x64f5b973 gui.primitives.Vec2F 0x2 factory equals hasValue convertFrom canConvertFrom toJson "
            "fromJson\n"
            " 7 Vec3F 0x42f34556 gui.primitives.Vec3F 0x2 factory equals hasValue toJson fromJson\n"
            " 8 RectF 0xcb2634b1 gui.primitives.RectF 0x2 factory equals hasValue convertFrom canConvertFrom\n"
            " 9 Vec2I 0x71f5cdea gui.primitives.Vec2I 0x2 factory equals hasValue convertFrom canConvertFrom toJson "
            "fromJson\n"
            "10 Vec3I 0x4df356a7 gui.primitives.Vec3I 0x2 factory equals hasValue toJson fromJson\n"
            "11 RectI 0xc42629ac gui.primitives.RectI 0x2 factory equals hasValue convertFrom canConvertFrom\n"
            "12 KeyModifierState 0xe09de5d0 gui.primitives.KeyModifierState 0x2 factory hasValue\n"
            "13 PropId 0x620d9f2b gui.primitives.PropId 0x8 E\n"
            "14 TagId 0x4e86f38c gui.primitives.TagId 0x8 E\n"
            "15 StyleNameSet 0x9284e72d gui.primitives.StyleNameSet 0x2 factory equals hasValue convertFrom "
            "canConvertFrom toJson fromJson\n"
            "16 KeyModifier 0xfeaeb29f gui.primitives.KeyModifier 0x8 E\n"
            "17 KeyCode 0x170527cf gui.primitives.KeyCode 0x8 E\n"
            "18 Position 0x4f17c838 gui.primitives.Position 0x8 E\n"
            "19 EventPhase 0x43c3d61c gui.primitives.EventPhase 0x8 E\n"
            "20 BoxKind 0x65c1b2ee gui.primitives.BoxKind 0x8 E\n"
            "21 BoxSizing 0xf41e0f9e gui.primitives.BoxSizing 0x8 E\n"
            "22 MouseButton 0x67e7a5fe gui.primitives.MouseButton 0x8 E\n"
            "23 MouseCursor 0xf9debb1c gui.primitives.MouseCursor 0x8 E\n"
            "24 MouseDragMode 0x8c0521cb gui.primitives.MouseDragMode 0x8 E\n"
            "25 AlignContent 0xfad55565 gui.primitives.AlignContent 0x8 E\n"
            "26 FlexAlign 0xe9240939 gui.primitives.FlexAlign 0x8 E\n"
            "27 JustifyContent 0xe7e7569a gui.primitives.JustifyContent 0x8 E\n"
            "28 FlexDirection 0x7088833d gui.primitives.FlexDirection 0x8 E\n"
            "29 FlexWrap 0xf94930b8 gui.primitives.FlexWrap 0x8 E\n"
            "30 Display 0x44b7b3ab gui.primitives.Display 0x8 E\n"
            "31 Overflow 0xbbcbe549 gui.primitives.Overflow 0x8 E\n"
            "32 TextWrap 0xfff00798 gui.primitives.TextWrap 0x8 E\n"
            "33 TextAlign 0x81c8b099 gui.primitives.TextAlign 0x8 E\n"
            "34 TextOverflow 0xf41bd85a gui.primitives.TextOverflow 0x8 E\n"
            "35 ObjectFit 0xb6818e7f gui.primitives.ObjectFit 0x8 E\n"
            "36 FontFeatures 0x708402e5 gui.primitives.FontFeatures 0x8 E\n"
            "37 PositioningRule 0x3f4c630e gui.primitives.PositioningRule 0x8 E\n"
            "38 Tween 0x2c810b86 gui.primitives.Tween 0x8 E\n"
            "39 Ease 0x51fcc3a9 gui.primitives.Ease 0x8 E\n"
            "40 ScrollBoxControlMode 0xa4d8ff43 gui.primitives.ScrollBoxControlMode 0x8 E\n"
            "41 ScrollBarDirection 0x36bda31c gui.primitives.ScrollBarDirection 0x8 E\n"
            "42 GuiDocument 0x183bfcd3 gui.primitives.GuiDocument 0x2 factory equals hasValue\n"
            "43 GuiElement 0x0e913266 gui.primitives.GuiElement 0x2 factory equals hash hasValue\n"
            "44 WindowState 0x6fca9074 gui.model.WindowState 0x2 factory hasValue\n"
            "45 AppStartEvent 0x9a04885a gui.events.AppStartEvent 0x2 factory hasValue\n");
}

// Every enumeration's values and names in list order; each value has a child group in the
// type's attribute group, and the list is one object for the life of the registration.
TEST_F(GuiTypesTest, GoldenEnumListing) {
  std::string listing;
  for (const TypeInfo* type : namedValueRecords()) {
    if (!type->isEnum()) {
      continue;
    }
    SCOPED_TRACE(type->name);
    const TypeFunctions& f = *type->functions;
    // Must be a reference: the next check compares addresses, and a copied vector would fail it
    // even if the function returned one stable list.
    const std::vector<std::uint32_t>& values = f.getEnumValues();
    EXPECT_EQ(&f.getEnumValues(), &values);
    // Equal counts together with the lookup of each value below rule out both a value without a
    // group and a group left over for no value.
    EXPECT_EQ(type->meta->children().size(), values.size());
    listing += fmt::format("{}:", type->name);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The first value follows a space and later ones a comma and a space, so a type with an
      // empty list prints just its name and colon, as PropId and TagId do.
      listing += fmt::format("{}{} {}", i == 0 ? " " : ", ", f.getEnumName(values[i]), values[i]);
      // Here a lookup counts as failed when it yields the shared empty group, so the address is
      // compared, not the contents.
      EXPECT_NE(&type->meta->findChild(values[i]), &Attributes::emptyGroup()) << values[i];
    }
    listing += "\n";
  }
  // Adjacent literals join into one string, so the space that opens a continued line is part of
  // the expected text. The numbers belong to each type alone: kStretch is 2 in AlignContent but 0
  // in FlexAlign, and no value may be carried from one to the other.
  EXPECT_EQ(listing,
      "LengthUnit: kPoints 0, kPercentage 1, kStretch 2, kFitContent 3, kMaxContent 4, kAuto 5,"
      " kUndefined 6\n"
      "AngleUnit: kRadians 0, kDegrees 1\n"
      "PropId:\n"
      "TagId:\n"
      "KeyModifier: kNone 0, kShift 1, kCtrl 2, kAlt 4, kMeta 8\n"
      "KeyCode: kUnknown 0, kSpace 32, kA 65, kB 66, kC 67, kD 68, kE 69, kF 70, kG 71, kH 72, kI 73, kJ 74,"
      " kK 75, kL 76, kM 77, kN 78, kO 79, kP 80, kQ 81, kR 82, kS 83, kT 84, kU 85, kV 86, kW 87, kX 88,"
      " kY 89, kZ 90, k0 91, k1 92, k2 93, k3 94, k4 95, k5 96, k6 97, k7 98, k8 99, k9 100, kKp0 101,"
      " kKp1 102, kKp2 103, kKp3 104, kKp4 105, kKp5 106, kKp6 107, kKp7 108, kKp8 109, kKp9 110,"
      " kEnter 120, kEscape 256, kReturn 257, kTab 258, kBackspace 259, kInsert 260, kDelete 261,"
      " kRight 262, kLeft 263, kDown 264, kUp 265, kPgUp 266, kPgDown 267, kHome 268, kEnd 269, kF1 290,"
      " kF2 291, kF3 292, kF4 293, kF5 294, kF6 295, kF7 296, kF8 297, kF9 298, kF10 299, kF11 300,"
      " kF12 301, kF13 302, kF14 303, kF15 304, kF16 305, kF17 306, kF18 307, kF19 308, kF20 309, kF21 310,"
      " kF22 311, kF23 312, kF24 313, kF25 314, kLShift 340, kLCtrl 341, kLAlt 342, kLMeta 343, kRShift 350,"
      " kRCtrl 351, kRAlt 352, kRMeta 353\n"
      "Position: kRelative 0, kAbsolute 1, kStatic 2\n"
      "EventPhase: kNone 0, kCapture 1, kTarget 2, kBubble 3\n"
      "BoxKind: kBorder 0, kPadding 1, kContent 2\n"
      "BoxSizing: kBorderBox 0, kContentBox 1\n"
      "MouseButton: kNone 0, kLeft 1, kRight 2, kMiddle 3, kForward 4, kBack 5\n"
      "MouseCursor: kDefault 0, kText 1, kWait 2, kCrosshair 3, kProgress 4, kResizeNWSE 5, kResizeNESW 6,"
      " kResizeEW 7, kResizeNS 8, kMove 9, kNotAllowed 10, kPointer 11, kResizeNW 12, kResizeN 13,"
      " kResizeNE 14, kResizeE 15, kResizeSE 16, kResizeS 17, kResizeSW 18, kResizeW 19, kNone 20\n"
      "MouseDragMode: kNone 0, kAbsolute 1, kRelative 2\n"
      "AlignContent: kFlexStart 0, kFlexEnd 1, kStretch 2, kCenter 3, kSpaceBetween 4, kSpaceAround 5,"
      " kSpaceEvenly 6\n"
      "FlexAlign: kStretch 0, kFlexStart 1, kFlexEnd 2, kCenter 3, kBaseline 4\n"
      "JustifyContent: kFlexStart 0, kFlexEnd 1, kCenter 2, kSpaceBetween 3, kSpaceAround 4,"
      " kSpaceEvenly 5\n"
      "FlexDirection: kColumn 0, kRow 1, kRowReverse 2, kColumnReverse 3\n"
      "FlexWrap: kNoWrap 0, kWrap 1, kWrapReverse 2\n"
      "Display: kFlex 0, kContents 1, kNone 2\n"
      "Overflow: kVisible 0, kHidden 1, kScroll 2\n"
      "TextWrap: kNone 0, kBreakWord 1, kBreakAll 2\n"
      "TextAlign: kLeft 0, kCenter 1, kRight 2\n"
      "TextOverflow: kClip 0, kEllipsis 1\n"
      "ObjectFit: kFill 0, kContain 1, kCover 2, kNone 3, kScaleDown 4\n"
      "FontFeatures: kBasic 0, kAll 1\n"
      "PositioningRule: kDefault 0, kAboveOrBelow 1, kBelowOrAbove 2, kLeftOrRight 3, kRightOrLeft 4,"
      " kClampToScreenX 5, kClampToScreenY 6, kClampToScreenXY 7, kFullscreen 8, kSizeOnly 9\n"
      "Tween: kStep 0, kLin 1, kSine 2, kQuad 3, kCubic 4, kQuart 5, kQuint 6, kExpo 7, kCirc 8, kBack 9,"
      " kElastic 10, kBounce 11\n"
      "Ease: kOut 0, kIn 1, kInOut 2\n"
      "ScrollBoxControlMode: kDefault 0, kNone 1\n"
      "ScrollBarDirection: kHorizontal 0, kVertical 1\n");

  // Values the list does not hold have no name.
  struct Unnamed {
    const TypeInfo& type;
    std::uint32_t value;
  };
  // The rows cover the different ways to miss: a combination of listed flags, gaps inside a list
  // (48 lies between kSpace 32 and kA 65, 121 after kEnter 120), the number just past the end
  // (Ease 3, MouseCursor 21), and types whose list is empty.
  const Unnamed unnamed[] = {
      {typeInfo<KeyModifier>(), 3},  // two flags
      {typeInfo<KeyCode>(), 48},     // the character code of "0"; the key k0 is 91
      {typeInfo<KeyCode>(), 121},
      {typeInfo<Ease>(), 3},
      {typeInfo<MouseCursor>(), 21},
      {typeInfo<PropId>(), 0},  // ids have no names
      {typeInfo<PropId>(), 3185987134u},
  };
  for (const Unnamed& c : unnamed) {
    EXPECT_EQ(c.type.functions->getEnumName(c.value), std::string_view{}) << c.type.name << " " << c.value;
  }
}

// ---- operations -------------------------------------------------------------------------------

TEST_F(GuiTypesTest, FactoryDefaults) {
  struct Case {
    const TypeInfo& type;
    Any expected;
  };
  // An all-zero Length would carry kPoints, which is 0, and an all-zero color would have alpha 0;
  // neither is the expected default. For Ease, KeyCode and PropId the default is the value 0.
  const Case cases[] = {
      {typeInfo<Length>(), Any(Length{0, Length::Unit::kUndefined})},
      {typeInfo<gfx::Color4<float>>(), Any(gfx::Color4<float>{0, 0, 0, 1})},
      {typeInfo<Vec2F>(), Any(Vec2F{0, 0})},
      {typeInfo<StyleNameSet>(), Any(StyleNameSet{})},
      {typeInfo<Ease>(), Any(Ease::kOut)},
      {typeInfo<KeyCode>(), Any(KeyCode::kUnknown)},
      {typeInfo<PropId>(), Any(PropId{0})},
      {typeInfo<events::AppStartEvent>(), Any(events::AppStartEvent{})},  // compared field by field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.name);
    EXPECT_TRUE(c.type.functions->factory().equals(c.expected));
  }
  // Not a field of the Any: the alpha and the unit are what a default would get wrong.
  EXPECT_EQ(typeInfo<gfx::Color4<float>>().functions->factory().tryGet<gfx::Color4<float>>()->a, 1.0f);

  const Any element = typeInfo<Element>().functions->factory();
  // A default element refers to nothing: no registry, and an entity with all 32 bits set.
  // HashCases relies on that number when it gives invalid elements the hash of PropId 0xFFFFFFFF.
  EXPECT_EQ(element.tryGet<Element>()->registry(), nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(element.tryGet<Element>()->entity()), 0xFFFFFFFFu);

  // Kept in a named Any because several checks below read through pointers into it.
  const Any start = typeInfo<events::AppStartEvent>().functions->factory();
  EXPECT_TRUE(start.tryGet<events::AppStartEvent>()->args.empty());
  EXPECT_FALSE(start.tryGet<events::AppStartEvent>()->isAdditionalInstance);
  EXPECT_TRUE(fyrne::detail::typeRecord<Array<std::string>>().isValid());
  // The second field must point to the one shared record of the array type, again compared by
  // address; the line above makes sure that record is a valid one first.
  EXPECT_EQ(typeInfo<events::AppStartEvent>().fields.at(1)->type, &fyrne::detail::typeRecord<Array<std::string>>());
}

// Adds the names in the order given, which matters because equality of sets depends on it. A
// refused name marks the running test as failed, yet the set is still returned without it.
StyleNameSet styleNames(std::initializer_list<std::string_view> names) {
  StyleNameSet set;
  for (std::string_view name : names) {
    EXPECT_TRUE(set.add(name));
  }
  return set;
}

// Two values and whether a relation between them holds.
struct PairCase {
  const char* label;
  Any a;
  Any b;
  // EqualsCases expects this answer in both directions; LessCases expects it for a before b only.
  bool holds;
};

TEST_F(GuiTypesTest, EqualsCases) {
  constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
  // The elements below point at these registries, so they are declared before the case table and
  // outlive it. Nothing is created in them: entity 7 is just a number.
  detail::GuiRegistry first;
  detail::GuiRegistry second;
  const auto entity = static_cast<detail::GuiEntity>(7);

  // Two documents on DOMs at one address, one DOM gone: equal by the pointer alone.
  std::optional<detail::Dom> dom;
  // An optional builds its value in its own storage, so the second emplace puts the new DOM at the
  // address of the old one. That gives two handles with one pointer but different lifetimes.
  dom.emplace(nullptr);
  const Document before(*dom);
  dom.reset();
  dom.emplace(nullptr);
  const Document after(*dom);
  // Without these two assertions the row on either lifetime would prove nothing: one handle must
  // really have outlived its DOM and the other must not.
  ASSERT_FALSE(before.isValid());
  ASSERT_TRUE(after.isValid());
  // Alive at the same time as the DOM above, so its address is certain to differ.
  detail::Dom otherDom(nullptr);

  // Elements compare by entity and leave out the registry, in step with the hash; were equality
  // stricter or looser than the hash, lookups by key could go wrong. Empty optionals are unequal
  // even to each other, unlike std::optional itself. Floats follow their own rules: -0.0 equals 0
  // and NaN does not equal NaN, so these values are not compared byte by byte.
  const PairCase cases[] = {
      {"Vec2F NaN", Any(Vec2F{kNotANumber, 0}), Any(Vec2F{kNotANumber, 0}), false},
      {"Vec2F zero and negative zero", Any(Vec2F{0, 0}), Any(Vec2F{-0.0f, 0}), true},
      {"names in swapped order", Any(styleNames({"a", "b"})), Any(styleNames({"b", "a"})), false},
      {"names in one order", Any(styleNames({"a", "b"})), Any(styleNames({"a", "b"})), true},
      {"document, either lifetime", Any(before), Any(after), true},
      {"documents of two DOMs", Any(after), Any(Document(otherDom)), false},
      {"element in two registries", Any(Element(&first, entity)), Any(Element(&second, entity)), true},
      {"invalid elements", Any(Element{}), Any(Element(&first, detail::kNullEntity)), true},
      {"two elements", Any(Element(&first, entity)), Any(Element(&first, static_cast<detail::GuiEntity>(8))),
       false},
      {"empty optional lengths", Any(std::optional<Length>{}), Any(std::optional<Length>{}), false},
      {"empty optional enums", Any(std::optional<Ease>{}), Any(std::optional<Ease>{}), false},
      {"empty and engaged optional", Any(std::optional<Ease>{}), Any(std::optional<Ease>(Ease::kOut)), false},
      {"modifier states", Any(KeyModifierState{0x3}), Any(KeyModifierState{0x3}), false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a.equals(c.b), c.holds);
    // The swapped call checks symmetry, which matters for rows whose sides differ in form, such as
    // an empty against an engaged optional.
    EXPECT_EQ(c.b.equals(c.a), c.holds);
  }
}

TEST_F(GuiTypesTest, LessCases) {
  // A missing value sorts before PropId 0, the smallest value, and two missing ones are not before
  // each other, as a strict order needs. The pair around 0x80000000 catches a signed comparison,
  // where that number would be negative and sort first.
  const PairCase cases[] = {
      {"no value before a value", Any(std::optional<PropId>{}), Any(PropId{0}), true},
      {"a value after no value", Any(PropId{0}), Any(std::optional<PropId>{}), false},
      {"two without values", Any(std::optional<PropId>{}), Any(std::optional<PropId>{}), false},
      {"0x7FFFFFFF before 0x80000000", Any(PropId{0x7FFFFFFFu}), Any(PropId{0x80000000u}), true},
      {"0x80000000 after 0x7FFFFFFF", Any(PropId{0x80000000u}), Any(PropId{0x7FFFFFFFu}), false},
      {"equal values", Any(Ease::kIn), Any(std::optional<Ease>(Ease::kIn)), false},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.a.less(c.b), c.holds);
    // Calls the slot from the type of the left operand, so even an optional without a value has to
    // lead to a table with a less entry. Both routes must agree.
    EXPECT_EQ(c.a.type().functions->less(c.a, c.b), c.holds);
  }
}

// 64-bit FNV-1a of the four value bytes, lowest first; an element hashes its entity alone.
TEST_F(GuiTypesTest, HashCases) {
  detail::GuiRegistry first;
  detail::GuiRegistry second;
  struct Case {
    const char* label;
    Any value;
    std::uint64_t hash;
  };
  // Four zero bytes leave the xor steps without effect, so the first hash is the starting value
  // multiplied four times by the prime, modulo 2^64. The type is not mixed in: Ease 0, PropId 0
  // and an engaged KeyCode 0 share one hash, so code that keeps several types in one table has to
  // compare types as well.
  const Case cases[] = {
      {"enum 0", Any(Ease::kOut), 0x4d25767f9dce13f5ULL},
      {"PropId 0", Any(PropId{0}), 0x4d25767f9dce13f5ULL},
      {"engaged optional enum 0", Any(std::optional<KeyCode>(KeyCode::kUnknown)), 0x4d25767f9dce13f5ULL},
      {"PropId 0xFFFFFFFF", Any(PropId{0xFFFFFFFFu}), 0x994f76653e2a3951ULL},
      {"invalid element, no registry", Any(Element{}), 0x994f76653e2a3951ULL},
      {"invalid element, one registry", Any(Element(&first, detail::kNullEntity)), 0x994f76653e2a3951ULL},
      {"invalid element, another registry", Any(Element(&second, detail::kNullEntity)), 0x994f76653e2a3951ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.value.hash(), c.hash);
  }
}

using GuiValueRecordsDeathTest = GuiTypesTest;

TEST_F(GuiValueRecordsDeathTest, HashOfAnEmptyOptionalEnumEndsTheProcess) {
  // The statement runs in a child process, which must exit with code 1 and print the message to
  // stderr. Reporting is therefore switched to stderr before the call. Equality and ordering
  // accept an empty optional; hashing treats it as a broken precondition.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        const Any empty(std::optional<Ease>{});
        static_cast<void>(typeInfo<Ease>().functions->hash(empty));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData");
}

// A record with key fields, as an application's key bindings would bind them.
struct KeyBinding {
  KeyCode key = KeyCode::kUnknown;
  KeyModifier modifier = KeyModifier::kNone;
};
// An empty type that serves only as the template argument that tells this test's module apart from
// others.
struct KeyBindingModuleTag {};

// An enum field set from a number takes only listed values: a gap of KeyCode or two KeyModifier
// flags together is refused, and the field keeps its value.
TEST_F(GuiTypesTest, EnumFieldsTakeListedNumbersOnly) {
  // Binding has to come before typeInfo<KeyBinding>() is used below. The order of the two
  // bindField calls gives the field indexes in the case table: 0 is the key, 1 the modifier.
  db().bindModule<KeyBindingModuleTag>("keys", [](TypeDb& typeDb) {
    typeDb.registerModel<KeyBinding>("KeyBinding", [](TypeBuilder<KeyBinding>& t) {
      t.bindField<&KeyBinding::key>("key");
      t.bindField<&KeyBinding::modifier>("modifier");
    });
  });
  const TypeInfo& type = typeInfo<KeyBinding>();
  struct Case {
    std::size_t field;
    unsigned int number;
    bool taken;
  };
  // For the key, 91 and 120 are listed, 48 and 121 fall in gaps, and 354 is one past the last
  // value, 353. For the modifier, 4 and 8 are single flags, 3 combines two, and 16 is beyond the
  // last.
  const Case cases[] = {
      {0, 91, true}, {0, 48, false}, {0, 121, false}, {0, 120, true}, {0, 354, false},
      {1, 3, false}, {1, 4, true},   {1, 8, true},    {1, 16, false},
  };
  for (const Case& c : cases) {
    const FieldInfo& field = *type.fields.at(c.field);
    SCOPED_TRACE(fmt::format("{} {}", field.name, c.number));
    // A new record for each case, so a number taken earlier cannot pass for one that was kept. The
    // start values 65 and 1 differ from the default 0 and from every number in the table, so a
    // kept, a taken and a reset field can be told apart.
    Any binding(KeyBinding{KeyCode::kA, KeyModifier::kShift});
    Any number(c.number);
    EXPECT_EQ(field.functions->setter(binding, number), c.taken);
    const unsigned int before = c.field == 0 ? 65u : 1u;
    // The return value alone would not show a setter that refuses but still writes, so the field
    // is read back through the getter as a number.
    EXPECT_EQ(field.functions->getter(binding).tryConvert<unsigned int>(), c.taken ? c.number : before);
  }
}

// ---- storage in an Any --------------------------------------------------------------------------

// Counts the allocations it makes that are not yet freed (here: shared control blocks, which
// live while strong or weak references do).
template <typename T>
struct CountingAllocator {
  using value_type = T;
  // Points to the caller's counter and does not own it; the counter must outlive every block
  // allocated through this allocator or its copies.
  int* live;

  explicit CountingAllocator(int* counter) noexcept : live(counter) {}
  // std::allocate_shared converts the allocator to one for its own control block type. Passing the
  // pointer on keeps all converted copies counting in one place.
  template <typename U>
  CountingAllocator(const CountingAllocator<U>& other) noexcept : live(other.live) {}  // NOLINT
  T* allocate(std::size_t n) {
    // Counts calls, not elements: one block adds 1 whatever n is.
    ++*live;
    return std::allocator<T>{}.allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    --*live;
    std::allocator<T>{}.deallocate(p, n);
  }
  template <typename U>
  friend bool operator==(const CountingAllocator& a, const CountingAllocator<U>& b) noexcept {
    // Equal means that memory from one may be freed by the other; sharing a counter is the
    // condition, since otherwise the free would be booked on the wrong one.
    return a.live == b.live;
  }
};

// A window handle holds a weak reference only: copies keep the shared block alive after the
// window is gone, and add no strong reference.
TEST_F(GuiTypesTest, CopiedWindowAddsOneWeakReference) {
  int liveBlocks = 0;
  // allocate_shared places the int and the control block in one allocation, so a count of 1 stands
  // for the block that weak references also keep alive.
  std::shared_ptr<int> owner = std::allocate_shared<int>(CountingAllocator<int>(&liveBlocks), 0);
  // The handle only stores and compares the pointer; it is never followed here.
  std::shared_ptr<detail::DomWindow> window(owner, reinterpret_cast<detail::DomWindow*>(owner.get()));
  ASSERT_EQ(liveBlocks, 1);
  // The window pointer is an alias on the same control block: it adds a strong reference, making
  // 2, but no allocation.
  ASSERT_EQ(owner.use_count(), 2);

  // Each Any sits in an optional so that it can be destroyed at a chosen point below. The in_place
  // form builds the second one by copying the first Any.
  std::optional<Any> held(std::in_place, Window(window));
  std::optional<Any> copy(std::in_place, *held);
  EXPECT_EQ(owner.use_count(), 2);
  EXPECT_EQ(copy->tryGet<Window>()->lock(), window);
  // lock() made a temporary third strong reference on the line before; back at 2, it has been
  // released and the handle kept none.
  EXPECT_EQ(owner.use_count(), 2);

  // Both strong references go, which ends the int, but the allocation stays while the two handles
  // refer to it weakly.
  window.reset();
  owner.reset();
  EXPECT_TRUE(copy->tryGet<Window>()->lock() == nullptr);
  EXPECT_EQ(liveBlocks, 1);
  held.reset();
  EXPECT_EQ(liveBlocks, 1) << "the copy holds a weak reference of its own";
  copy.reset();
  // The last weak reference is gone, so the block is freed. A leaked reference would leave 1 here,
  // and one released twice could not have kept the block through the check above.
  EXPECT_EQ(liveBlocks, 0);
}

TEST_F(GuiTypesTest, CopiedImageOwnsItsPixels) {
  gfx::Image image;
  image.format = gfx::kPixelFormatRGBA8;
  // 3 by 2 pixels of four bytes each make the 24 bytes asserted below. They are filled with 0 to
  // 23, so each byte also tells its position.
  image.resize({3, 2});
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>(i);
  }
  const Any held(image);
  Any copy(held);
  gfx::Image& copied = *copy.tryGet<gfx::Image>();
  ASSERT_EQ(copied.pixels.size(), 24u);
  // data points into the pixel buffer of the same object. A plain copy of each member would leave
  // it aimed at the source's buffer while pixels had already moved to a new one.
  EXPECT_EQ(copied.data, copied.pixels.data());
  EXPECT_EQ(copied.size, (gfx::Vector2<int>{3, 2}));
  EXPECT_EQ(copied.format, gfx::kPixelFormatRGBA8);
  for (std::size_t i = 0; i < copied.pixels.size(); ++i) {
    // Written through data, not pixels, so a pointer left on the source would damage the source.
    // The new values run from 255 down to 232 and overlap none of the old 0 to 23.
    copied.data[i] = static_cast<std::uint8_t>(255 - i);
  }
  const gfx::Image& original = *held.tryGet<gfx::Image>();
  EXPECT_EQ(original.data, original.pixels.data());
  for (std::size_t i = 0; i < original.pixels.size(); ++i) {
    EXPECT_EQ(original.data[i], i) << i;
  }

  // From here on the reference copied must not be used, since its Any has been moved from. The
  // pointer has to match the pixels in the new place too, and the 255 below shows that the altered
  // pixels came along, not the original ones.
  const Any moved(std::move(copy));
  const gfx::Image& taken = *moved.tryGet<gfx::Image>();
  EXPECT_EQ(taken.data, taken.pixels.data());
  EXPECT_EQ(taken.data[0], 255);
}

TEST_F(GuiTypesTest, CopiedStyleNameSetAndDialog) {
  // Eight names fill the set to its capacity, so the loop below visits every slot. One long name
  // among one-letter ones covers the copying of long and short text alike.
  const StyleNameSet full = styleNames({"first-style-name-on-the-heap", "b", "c", "d", "e", "f", "g", "h"});
  const Any held(full);
  Any copy(held);
  const StyleNameSet& copied = *copy.tryGet<StyleNameSet>();
  ASSERT_EQ(copied.size(), StyleNameSet::kCapacity);
  for (std::size_t i = 0; i < StyleNameSet::kCapacity; ++i) {
    EXPECT_EQ(copied.names()[i], full.names()[i]);
    // The text is equal but lies at another address, so neither set depends on the other's life.
    EXPECT_NE(copied.names()[i].data(), held.tryGet<StyleNameSet>()->names()[i].data());
  }
  // Changes the copy through its Any. The source must still equal the full set, with "b" present
  // and the order unchanged.
  copy.tryGet<StyleNameSet>()->remove("b");
  EXPECT_EQ(*held.tryGet<StyleNameSet>(), full);

  const Any disengaged(std::optional<StyleNameSet>{});
  // Same rule as for Length: the pointer is null while the optional is empty and leads to the set
  // inside once it is engaged, so callers need not know that an optional was stored.
  EXPECT_EQ(Any::tryGet<StyleNameSet>(&disengaged), nullptr);
  const Any engaged{std::optional<StyleNameSet>(full)};
  ASSERT_NE(Any::tryGet<StyleNameSet>(&engaged), nullptr);
  EXPECT_EQ(*Any::tryGet<StyleNameSet>(&engaged), full);

  actions::ShowNativeFolderDialog dialog;
  dialog.title = "Choose a folder";
  const Any dialogHeld(dialog);
  const Any dialogCopy(dialogHeld);
  const auto& copiedDialog = *dialogCopy.tryGet<actions::ShowNativeFolderDialog>();
  EXPECT_EQ(copiedDialog.title, "Choose a folder");
  // The three optional members were never set and must come out of two steps, into an Any and from
  // one Any to another, still without a value, not as empty texts.
  EXPECT_FALSE(copiedDialog.initialPath.has_value());
  EXPECT_FALSE(copiedDialog.acceptButtonText.has_value());
  EXPECT_FALSE(copiedDialog.cancelButtonText.has_value());
}

}  // namespace
}  // namespace fyrne::gui
