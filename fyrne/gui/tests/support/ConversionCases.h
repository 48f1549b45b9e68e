#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>

#include "fyrne/Any.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/StyleNameSet.h"
#include "fyrne/gui/TagId.h"

namespace fyrne::gui::testing {

// One conversion through the registry, as a prop value or document attribute is converted:
// `source` converted to `target` gives `expected`; an empty `expected` means refused (the
// invalid Any).
struct ConversionCase {
  const char* label;
  Any source;
  const TypeInfo& target;
  Any expected;
};

// The types the conversion tables use, for the typed entry points (Any::tryConvert<T> and
// Any::convertFrom<S>) that need the native type.
using ConversionTypes =
    std::tuple<std::string, unsigned int, unsigned long long, int, long long, double, float, bool, Length,
               Length::Unit, Angle, Angle::Unit, gfx::Color4<float>, gfx::Vector2<float>, gfx::Vector2<int>,
               gfx::Rect<float>, gfx::Rect<int>, PropId, TagId, StyleNameSet, KeyModifier, KeyCode, JustifyContent,
               MouseCursor, Display, Ease, gfx::TextWrap, gfx::HorizontalAlign>;

// Calls `visit` with a null pointer of the listed type whose record is `type`; false when none is.
template <typename Visit>
bool visitConversionType(const TypeInfo& type, Visit&& visit) {
  return std::apply(
      [&]<typename... T>(const T&...) {
        return ((&type == &typeInfo<T>() ? (visit(static_cast<const T*>(nullptr)), true) : false) || ...);
      },
      ConversionTypes{});
}

// Each case through all four ways the registry converts: Any::convertTo (the target's
// convertFrom entry), Any::tryConvert<T> of the target type, and from the typed source value
// Any::convertFrom<S> (Any::fromString for a text), which leaves the target Any as it was, value
// and record, when the conversion fails.
inline void expectConversions(std::span<const ConversionCase> cases) {
  const Any unchanged(std::string("unchanged"));
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.label);
    const bool converts = !c.expected.empty();
    const Any converted = c.source.convertTo(&c.target);
    EXPECT_EQ(&converted.type(), &c.expected.type());
    EXPECT_TRUE(converted.equals(c.expected));

    const bool targetListed = visitConversionType(c.target, [&]<typename T>(const T*) {
      const std::optional<T> value = c.source.tryConvert<T>();
      ASSERT_EQ(value.has_value(), converts) << "tryConvert";
      if (value) {
        EXPECT_TRUE(Any(*value).equals(c.expected)) << "tryConvert";
      }
    });
    EXPECT_TRUE(targetListed) << "the target type is missing from ConversionTypes";

    const bool sourceListed = visitConversionType(c.source.type(), [&]<typename S>(const S*) {
      const S* value = c.source.isExactly<S>() ? Any::tryGet<S>(&c.source) : nullptr;
      if (value == nullptr) {
        return;  // an optional source: only the Any entry points take it
      }
      Any target = unchanged;
      bool stored = false;
      if constexpr (std::is_same_v<S, std::string>) {
        stored = target.fromString(*value, c.target);
      } else {
        stored = target.convertFrom(*value, c.target);
      }
      EXPECT_EQ(stored, converts) << "convertFrom";
      EXPECT_EQ(&target.type(), converts ? &c.expected.type() : &unchanged.type()) << "convertFrom";
      EXPECT_TRUE(target.equals(converts ? c.expected : unchanged)) << "convertFrom";
    });
    EXPECT_TRUE(sourceListed || c.source.empty()) << "the source type is missing from ConversionTypes";
  }
}

}  // namespace fyrne::gui::testing
