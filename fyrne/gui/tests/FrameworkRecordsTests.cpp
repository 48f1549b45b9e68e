/*
 * Checks the framework's built-in prop and element records against tables written out here. Each
 * lookup turns a name into an id with textId and asks the one GuiDb instance for the record, so a
 * test can compare the name, id, type, owner and default found under that id. The catalogue
 * supplies the names for the type and owner check, while the default tests pick out single props.
 * The last test also reads props through a live element, to show that a missing default stays
 * empty there too.
 */
#include <fyrne/Identifiers.h>
#include <fyrne/Path.h>
#include <fyrne/StringId.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/HorizontalAlign.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/StyleNameSet.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fyrne/gui/PropNames.h"
#include "support/ElementTreeFixture.h"

namespace fyrne::gui {
namespace {

using testing::ElementTreeTest;
using Color = gfx::Color4<float>;

// The cast works because an id is just the number that textId derives from the name. A name that
// is not registered still returns a record, one whose id is PropId{}, so callers have to check the
// name or id before they rely on the rest.
const PropType& prop(std::string_view name) {
  return GuiDb::instance().getPropType(static_cast<PropId>(gui::detail::textId(name)));
}
const ElementType& tag(std::string_view name) {
  return GuiDb::instance().getElementType(static_cast<TagId>(gui::detail::textId(name)));
}

// The framework's props by value type.
struct TypeGroup {
  // Held as a function pointer, so the type record is fetched when a test calls it and not while
  // the table is being built.
  const TypeInfo& (*type)();
  std::vector<std::string_view> names;
};

// Built on the first call and then shared by reference. The views in it point at string literals,
// so they stay valid for the whole run.
const std::vector<TypeGroup>& catalogue() {
  static const std::vector<TypeGroup> groups = {
      {&typeInfo<std::string>,
       {"id", "title", "text", "fontFamily", "viewBox", "onLoad", "onClick", "tooltipId"}},
      {&typeInfo<Length>,
       {"width", "height", "left", "right", "top", "bottom", "minWidth", "maxWidth", "minHeight", "maxHeight",
        "padding", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom", "margin", "marginLeft",
        "marginRight", "marginTop", "marginBottom", "gap", "flexBasis", "lineHeight", "objectPositionX",
        "objectPositionY", "anchorX", "anchorY", "translateX", "translateY", "scaleX", "scaleY"}},
      {&typeInfo<float>,
       {"aspectRatio", "flexGrow", "flexShrink", "fontSize", "borderWidth", "borderWidthTop", "borderWidthBottom",
        "borderWidthLeft", "borderWidthRight", "borderRadius", "borderRadiusTopLeft", "borderRadiusRopRight",
        "borderRadiusBottomLeft", "borderRadiusBottomRight", "opacity", "backgroundBlur", "tooltipDelay",
        "list.itemSize", "list.itemCrossSize"}},
      {&typeInfo<std::int32_t>,
       {"maxLength", "fontWeight", "caretPosition", "selectionStart", "selectionEnd", "tabIndex", "text.maxLines"}},
      {&typeInfo<bool>,
       {"isReferenceBaseline", "textHasOverflow", "multiline", "disabled", "selected", "pointerEvents"}},
      {&typeInfo<Color>,
       {"color", "textColor", "caretColor", "selectionColor", "selectedTextColor", "fillColor", "borderColor"}},
      {&typeInfo<Display>, {"display"}},
      {&typeInfo<Position>, {"position"}},
      {&typeInfo<AlignContent>, {"alignContent"}},
      {&typeInfo<FlexAlign>, {"alignItems", "alignSelf"}},
      {&typeInfo<JustifyContent>, {"justifyContent"}},
      {&typeInfo<FlexDirection>, {"flexDirection"}},
      {&typeInfo<FlexWrap>, {"flexWrap"}},
      {&typeInfo<Overflow>, {"overflow"}},
      {&typeInfo<BoxSizing>, {"boxSizing"}},
      {&typeInfo<FontFeatures>, {"fontFeatures"}},
      {&typeInfo<gfx::TextWrap>, {"textWrap"}},
      {&typeInfo<gfx::HorizontalAlign>, {"textAlign"}},
      {&typeInfo<gfx::TextOverflow>, {"textOverflow"}},
      {&typeInfo<ObjectFit>, {"objectFit"}},
      {&typeInfo<MouseCursor>, {"cursor"}},
      {&typeInfo<MouseDragMode>, {"dragMode"}},
      {&typeInfo<Path>, {"path"}},
      {&typeInfo<StyleNameSet>, {"style"}},
      {&typeInfo<Angle>, {"rotateZ"}},
      {&typeInfo<Any>, {"value", "userData"}},
      {&typeInfo<EntityId>, {"entity"}},
      {&typeInfo<PropId>, {"sortBy"}},
      {&typeInfo<gfx::TextureRef>, {"texture"}},
  };
  return groups;
}

using FrameworkRecordsTest = ElementTreeTest;

TEST_F(FrameworkRecordsTest, TheCatalogueHas103PropsOfTheirTypes) {
  std::set<std::string_view> names;
  // The six large groups hold 8 + 31 + 19 + 7 + 6 + 7 = 78 names and the small ones 25, which
  // gives the 103 expected below.
  for (const TypeGroup& group : catalogue()) {
    for (std::string_view name : group.names) {
      SCOPED_TRACE(std::string(name));
      names.insert(name);
      const PropType& record = prop(name);
      // Checked first and fatally: if the lookup found some other record, the comparisons after it
      // would say nothing about this prop.
      ASSERT_EQ(record.name, name);
      // Compares addresses, so it relies on typeInfo<T>() returning the same object for a type on
      // each call.
      EXPECT_EQ(record.valueType, &group.type());
      EXPECT_FALSE(record.hidden);
      // The dot matters in the prefix: "text.maxLines" belongs to the text tag, but "textAlign"
      // does not start with "text." and falls through. A prop without an owner points to the
      // shared invalid element type, not to null.
      const ElementType* owner = name.starts_with("list.")   ? &tag("list")
                                 : name.starts_with("text.") ? &tag("text")
                                                             : &ElementType::invalid();
      EXPECT_EQ(record.owner, owner);
    }
  }
  // The set drops repeats, so a name listed twice in the catalogue would make this number fall
  // short.
  EXPECT_EQ(names.size(), 103u);
  // Fixed numbers tie the ids to the exact spelling and to the way textId computes them; a change
  // to either shows up here.
  EXPECT_EQ(static_cast<std::uint32_t>(prop("borderRadiusRopRight").id), 0x452062c8u);
  EXPECT_EQ(static_cast<std::uint32_t>(prop("width").id), 0x95876e1fu);
  EXPECT_EQ(prop("borderRadiusTopRight").id, PropId{}) << "the near form stays unknown";
}

TEST_F(FrameworkRecordsTest, TheTwentyTagsAndWhichAreInternal) {
  // The two flags are what differs between the tags; the other expectations in the loop are the
  // same for all twenty.
  struct Row {
    std::string_view name;
    bool hasTextProp;
    bool internal;
  };
  const Row rows[] = {
      {"element", false, false}, {"text", true, false},      {"textedit", true, false}, {"textinput", true, false},
      {"container", false, false}, {"img", false, false},    {"svg", true, false},      {"button", false, false},
      {"list", false, false},      {"scrollbox", false, false}, {"table", false, false}, {"th", false, false},
      {"tr", false, false},        {"td", false, false},     {"tdsizer", false, false}, {"script", false, true},
      {"#root", false, true},      {"#modal", false, true},  {"observer", false, true}, {"positioner", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    const ElementType& record = tag(row.name);
    ASSERT_EQ(record.name, row.name);
    EXPECT_EQ(record.internal, row.internal);
    EXPECT_FALSE(record.scriptDefined);
    EXPECT_NE(record.setUp, nullptr);
    // Five tags (text, textedit, textinput, svg and positioner) refer to the same "text" prop by
    // its id; the others hold the zero id.
    EXPECT_EQ(record.textProp, row.hasTextProp ? prop("text").id : PropId{});
  }
  EXPECT_EQ(static_cast<std::uint32_t>(tag("#root").id), 0xd10cb566u);
  EXPECT_EQ(static_cast<std::uint32_t>(tag("text").id), 0xbde64e3eu);
  // Both ids come from the same text through the same function, so an id alone does not tell a tag
  // from a prop. The caller has to know which kind it is looking up.
  EXPECT_EQ(static_cast<std::uint32_t>(prop("text").id), 0xbde64e3eu) << "the tag and the prop share the id";
}

// Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
// The fallback T{} avoids reading through null, and the recorded failure still counts when T{}
// happens to equal the expected value, as it would for "texture".
template <typename T>
T defaultOf(std::string_view name) {
  const T* value = prop(name).defaultValue.tryGet<T>();
  EXPECT_NE(value, nullptr) << name;
  return value != nullptr ? *value : T{};
}

TEST_F(FrameworkRecordsTest, Defaults) {
  using Unit = Length::Unit;
  // The zero lengths in this test differ in their unit alone: auto for the size, undefined for
  // offsets and limits, points for spacing. Swapping one unit for another is therefore a change of
  // default even though the number stays 0.
  EXPECT_EQ(defaultOf<Length>("width"), (Length{0.0f, Unit::kAuto}));
  EXPECT_EQ(defaultOf<Length>("height"), (Length{0.0f, Unit::kAuto}));
  for (std::string_view name : {"left", "top", "right", "bottom", "minWidth", "maxHeight", "flexBasis"}) {
    EXPECT_EQ(defaultOf<Length>(name), (Length{0.0f, Unit::kUndefined})) << name;
  }
  for (std::string_view name : {"padding", "paddingTop", "marginLeft", "gap", "translateX"}) {
    EXPECT_EQ(defaultOf<Length>(name), (Length{0.0f, Unit::kPoints})) << name;
  }
  EXPECT_EQ(defaultOf<Length>("objectPositionX"), (Length{50.0f, Unit::kPercentage}));
  EXPECT_EQ(defaultOf<Length>("objectPositionY"), (Length{50.0f, Unit::kPercentage}));
  // Scale is stored as a Length like the other props of its group, so the neutral factor 1 carries
  // the points unit.
  EXPECT_EQ(defaultOf<Length>("scaleX"), (Length{1.0f, Unit::kPoints}));
  EXPECT_EQ(defaultOf<Length>("scaleY"), (Length{1.0f, Unit::kPoints}));
  EXPECT_TRUE(defaultOf<bool>("pointerEvents"));
  EXPECT_EQ(defaultOf<MouseDragMode>("dragMode"), MouseDragMode::kAbsolute);
  EXPECT_EQ(defaultOf<float>("fontSize"), 14.0f);
  EXPECT_EQ(defaultOf<std::int32_t>("fontWeight"), 400);
  EXPECT_EQ(defaultOf<std::int32_t>("maxLength"), 65536);
  EXPECT_EQ(defaultOf<float>("opacity"), 1.0f);
  // Values such as 0.5 and 0.25 are exact in binary floating point, so these comparisons need no
  // tolerance.
  EXPECT_EQ(defaultOf<float>("tooltipDelay"), 0.5f);
  EXPECT_EQ(defaultOf<float>("flexShrink"), 1.0f);
  EXPECT_EQ(defaultOf<Color>("selectionColor"), (Color{1.0f, 1.0f, 1.0f, 0.25f}));
  EXPECT_EQ(defaultOf<Color>("fillColor"), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(defaultOf<FlexDirection>("flexDirection"), FlexDirection::kColumn);
  EXPECT_EQ(defaultOf<Angle>("rotateZ").unit, Angle::Unit::kRadians);
  EXPECT_EQ(defaultOf<gfx::TextureRef>("texture"), gfx::TextureRef{});
  // These props take an Any, and here an empty Any means that there is no default.
  EXPECT_TRUE(prop("value").defaultValue.empty());
  EXPECT_TRUE(prop("userData").defaultValue.empty());
}

TEST_F(FrameworkRecordsTest, PropsWithoutDefaultReadEmpty) {
  // None of the props below is set on this element, so a read has nothing but the record's default
  // to fall back on.
  const Element plain = addChild(root(), testing::kBoxTag, "plain");
  for (std::string_view name : {"aspectRatio", "fontFamily", "lineHeight", "cursor", "tabIndex", "tooltipId",
                                "list.itemSize", "list.itemCrossSize", "text.maxLines"}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_TRUE(prop(name).defaultValue.empty());
    EXPECT_TRUE(plain.getProp(prop(name).id).empty());
  }
  EXPECT_TRUE(prop("id").defaultValue.empty());
}

}  // namespace
}  // namespace fyrne::gui
