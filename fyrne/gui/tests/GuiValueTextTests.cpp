/*
 * Converts GUI values to text and back for lengths, angles and style name sets, and checks the
 * JSON forms built on those texts. Two small helpers wrap the input in an Any and ask for the
 * other type, so a refused text comes back as an empty optional instead of an error. The table
 * tests feed them valid, odd and refused inputs. The later tests call the JSON functions of the
 * type record and the Serializer, which must agree with the same texts.
 */
#include "fyrne/gui/GuiValueText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/StyleNameSet.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

using testing::GuiTypesTest;
using Unit = Length::Unit;

// Texts are read through the registry, as the document reader reads attributes.
template <typename T>
std::optional<T> fromText(const std::string& text) {
  return Any(text).tryConvert<T>();
}

template <typename T>
std::optional<std::string> toText(const T& value) {
  return Any(value).tryConvert<std::string>();
}

TEST_F(GuiTypesTest, LengthText) {
  struct Case {
    const char* text;
    std::optional<Length> expected;
  };
  // Keywords match exactly, so "Auto" and "auto " fail, while blanks before a number or before the
  // percent sign are accepted: " 2.5e1 %" reads as 2.5 * 10 = 25 percent. Without a number "%" and
  // "px" fail, but an empty text is a value, the undefined length.
  const Case cases[] = {
      {"50%", Length{50, Unit::kPercentage}},
      {"-50%", Length{-50, Unit::kPercentage}},
      {" 2.5e1 %", Length{25, Unit::kPercentage}},
      {"%", std::nullopt},
      {"x%", std::nullopt},
      {"12px", Length{12, Unit::kPoints}},
      {"  7", Length{7, Unit::kPoints}},
      {"px", std::nullopt},
      {"", Length{0, Unit::kUndefined}},
      {"auto", Length{0, Unit::kAuto}},
      {"Auto", std::nullopt},
      {"auto ", std::nullopt},
      {"stretch", Length{0, Unit::kStretch}},
      {"fit-content", Length{0, Unit::kFitContent}},
      {"max-content", Length{0, Unit::kMaxContent}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fromText<Length>(c.text), c.expected);
  }

  struct PrintCase {
    Length length;
    const char* expected;
  };
  // Printing is not a strict inverse of reading. Points lose their unit, so "12px" would print as
  // "12", and keyword units drop their number, so {7, kAuto} prints "auto". A unit outside the
  // enum prints as the empty text, just as the undefined length does.
  const PrintCase printCases[] = {
      {{50, Unit::kPercentage}, "50%"},
      {{0, Unit::kUndefined}, ""},
      {{1.5f, Unit::kPoints}, "1.5"},
      {{12, Unit::kPoints}, "12"},
      {{0.1f, Unit::kPoints}, "0.1"},
      {{7, Unit::kAuto}, "auto"},
      {{0, Unit::kFitContent}, "fit-content"},
      {{0, Unit::kMaxContent}, "max-content"},
      {{0, Unit::kStretch}, "stretch"},
      {{3, static_cast<Unit>(9)}, ""},
  };
  for (const PrintCase& c : printCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(toText(c.length), c.expected);
    // The direct function and the registered conversion must give the same text.
    EXPECT_EQ(toString(c.length), c.expected);
  }
}

TEST_F(GuiTypesTest, AngleText) {
  struct Case {
    const char* text;
    std::optional<Angle> expected;
  };
  // A bare number counts as radians; only the "deg" ending selects degrees. The empty text is
  // refused here, unlike for Length, where it gives the undefined length.
  const Case cases[] = {
      {"90deg", Angle{90, Angle::Unit::kDegrees}},
      {"-45.5deg", Angle{-45.5f, Angle::Unit::kDegrees}},
      {"deg", std::nullopt},
      {"1.5", Angle{1.5f, Angle::Unit::kRadians}},
      {"2rad", Angle{2, Angle::Unit::kRadians}},
      {"", std::nullopt},
      {"turn", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fromText<Angle>(c.text), c.expected);
  }
  EXPECT_EQ(toText(Angle{90, Angle::Unit::kDegrees}), "90deg");
  EXPECT_EQ(toText(Angle{3.14f, Angle::Unit::kRadians}), "3.14");
}

// Copies the names in the set's own order, so comparisons with a vector check the order too.
std::vector<std::string> namesOf(const StyleNameSet& set) { return {set.names().begin(), set.names().end()}; }

TEST_F(GuiTypesTest, StyleNameSetText) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* text;
    std::optional<Names> expected;
  };
  // A repeated name moves to the end: "a b a" gives b, a. The limit counts distinct names, not
  // words, so the nine words of "a b c d e f g h a" still fit into eight places, while a ninth
  // distinct name makes the whole text fail instead of being cut off.
  const Case cases[] = {
      {"", Names{}},
      {"   ", Names{}},
      {"button", Names{"button"}},
      {"a b a", Names{"b", "a"}},
      {"a  b", Names{"a", "b"}},
      {" a b ", Names{"a", "b"}},
      {"a\tb", Names{"a\tb"}},  // only the blank separates
      {"a b c d e f g h", Names{"a", "b", "c", "d", "e", "f", "g", "h"}},
      {"a b c d e f g h a", Names{"b", "c", "d", "e", "f", "g", "h", "a"}},
      {"a b c d e f g h i", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<StyleNameSet> set = fromText<StyleNameSet>(c.text);
    // Stops this test on a mismatch, because the comparison below dereferences both optionals once
    // the set has a value.
    ASSERT_EQ(set.has_value(), c.expected.has_value());
    if (set) {
      EXPECT_EQ(namesOf(*set), *c.expected);
    }
  }
  EXPECT_EQ(toText(*fromText<StyleNameSet>("a b a")), "b a");
  EXPECT_EQ(toText(StyleNameSet{}), "");
}

TEST_F(GuiTypesTest, StyleNameSetHoldsAtMostEightNames) {
  StyleNameSet set;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
    EXPECT_TRUE(set.add(name));
  }
  EXPECT_TRUE(set.add("c"));  // held already
  // Copied after the repeated add, so the comparison below shows purely that the refused ninth
  // name changed neither the names nor their order.
  const StyleNameSet full = set;
  EXPECT_FALSE(set.add("i"));
  EXPECT_EQ(set, full);
  EXPECT_EQ(set.size(), StyleNameSet::kCapacity);
  EXPECT_FALSE(set.contains("i"));

  // Equality is by names and order.
  EXPECT_NE(*fromText<StyleNameSet>("a b"), *fromText<StyleNameSet>("b a"));
  EXPECT_TRUE(Any(*fromText<StyleNameSet>("a b")).equals(Any(*fromText<StyleNameSet>("a  b"))));
}

// The JSON form is a string holding the text; a text the set cannot hold leaves the value
// empty, and a value that is no string is the library's type error.
TEST_F(GuiTypesTest, StyleNameSetJson) {
  const TypeFunctions& f = *typeInfo<StyleNameSet>().functions;
  nlohmann::json json;
  f.toJson(Any(*fromText<StyleNameSet>("a b a")), json);
  EXPECT_EQ(json, "b a");

  // The factory supplies the Any that fromJson fills in.
  Any value = f.factory();
  f.fromJson(nlohmann::json("x y"), value);
  ASSERT_NE(value.tryGet<StyleNameSet>(), nullptr);
  EXPECT_EQ(namesOf(*value.tryGet<StyleNameSet>()), (std::vector<std::string>{"x", "y"}));

  Any tooMany = f.factory();
  f.fromJson(nlohmann::json("1 2 3 4 5 6 7 8 9"), tooMany);
  EXPECT_TRUE(tooMany.empty());

  Any number = f.factory();
  EXPECT_THROW(f.fromJson(nlohmann::json(5), number), nlohmann::json::type_error);
}

// The serializer writes the values without a JSON form of their own through their text, and
// reads them back the same way.
TEST_F(GuiTypesTest, SerializerRoundTrips) {
  // A null json means that the exact text is not checked, only that the value survives the round
  // trip.
  struct Case {
    Any value;
    const char* json;
  };
  const Case cases[] = {
      {Any(Length{50, Unit::kPercentage}), R"("50%")"},
      {Any(Length{0, Unit::kUndefined}), R"("")"},
      {Any(Angle{90, Angle::Unit::kDegrees}), R"("90deg")"},
      {Any(*fromText<StyleNameSet>("a b a")), R"("b a")"},
      {Any(JustifyContent::kCenter), nullptr},
      {Any(KeyCode::kF12), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.type().name);
    Result<std::unique_ptr<nlohmann::json>> json = Serializer{}.toJson(c.value);
    ASSERT_TRUE(json) << json.error().message();
    if (c.json != nullptr) {
      // dump() includes the JSON quotes, which is why the expected texts carry them as well.
      EXPECT_EQ((*json)->dump(), c.json);
    }
    // A JSON string such as "50%" does not say which type it stands for, so the type of the first
    // value is passed along.
    const Result<Any> back = Serializer::valueFromText((*json)->dump(), c.value.type(), false);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(back->equals(c.value));
  }
}

}  // namespace
}  // namespace fyrne::gui
