#include "fyrne/gui/FrameworkRecords.h"

#include <fyrne/Identifiers.h>
#include <fyrne/Path.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/HorizontalAlign.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/StyleNameSet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fyrne::gui {

namespace {

using Color = gfx::Color4<float>;

constexpr Length kAuto{0.0f, Length::Unit::kAuto};
constexpr Length kUndefined{0.0f, Length::Unit::kUndefined};
constexpr Length points(float value) { return Length{value, Length::Unit::kPoints}; }
constexpr Length percent(float value) { return Length{value, Length::Unit::kPercentage}; }

// 74 registered by the driver itself, then 26 by one function each.
constexpr std::size_t kInlineProps = 74;
constexpr std::size_t kOwnFunctionProps = 26;
std::array<PropType, kInlineProps + kOwnFunctionProps> g_props;

// Fills the records in order; `at` is the next record.
struct Registrar {
  std::size_t at = 0;

  template <typename T>
  void operator()(std::string_view name, T value) {
    registerPropType<T>(g_props[at++], name, std::move(value));
  }
  // A prop whose record keeps an empty default.
  template <typename T>
  void noDefault(std::string_view name) {
    registerPropType<T>(g_props[at++], name, std::nullopt);
  }
};

void registerInlineProps() {
  Registrar prop;
  prop.noDefault<std::string>("id");
  prop("width", kAuto);
  prop("height", kAuto);
  for (std::string_view name : {"left", "right", "top", "bottom", "minWidth", "maxWidth", "minHeight", "maxHeight"}) {
    prop(name, kUndefined);
  }
  for (std::string_view name : {"padding", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom", "margin",
                                "marginLeft", "marginRight", "marginTop", "marginBottom"}) {
    prop(name, points(0.0f));
  }
  prop.noDefault<float>("aspectRatio");
  prop("display", Display::kFlex);
  prop("position", Position::kRelative);
  prop("alignContent", AlignContent::kFlexStart);
  prop("alignItems", FlexAlign::kStretch);
  prop("alignSelf", FlexAlign::kStretch);
  prop("justifyContent", JustifyContent::kFlexStart);
  prop("flexDirection", FlexDirection::kColumn);
  prop("flexWrap", FlexWrap::kNoWrap);
  prop("gap", points(0.0f));
  prop("flexBasis", kUndefined);
  prop("flexGrow", 0.0f);
  prop("flexShrink", 1.0f);
  prop("overflow", Overflow::kVisible);
  prop("boxSizing", BoxSizing::kBorderBox);
  prop("title", std::string());
  prop("text", std::string());
  prop("maxLength", std::int32_t{65536});
  prop.noDefault<std::string>("fontFamily");
  prop("fontSize", 14.0f);
  prop("fontWeight", std::int32_t{400});
  prop("fontFeatures", FontFeatures::kBasic);
  prop("textWrap", gfx::TextWrap::kNone);
  prop("textAlign", gfx::HorizontalAlign::kLeft);
  prop("textOverflow", gfx::TextOverflow::kClip);
  prop("isReferenceBaseline", false);
  prop("textHasOverflow", false);
  prop("multiline", false);
  prop.noDefault<Length>("lineHeight");
  prop("path", Path());
  prop.noDefault<MouseCursor>("cursor");
  prop("color", Color{1.0f, 1.0f, 1.0f, 1.0f});
  prop("textColor", Color{1.0f, 1.0f, 1.0f, 1.0f});
  prop("caretColor", Color{1.0f, 1.0f, 1.0f, 1.0f});
  prop("caretPosition", std::int32_t{0});
  prop("selectionColor", Color{1.0f, 1.0f, 1.0f, 0.25f});
  prop("selectedTextColor", Color{0.0f, 0.0f, 0.0f, 1.0f});
  prop("selectionStart", std::int32_t{0});
  prop("selectionEnd", std::int32_t{0});
  prop("fillColor", Color{0.0f, 0.0f, 0.0f, 0.0f});
  prop("borderColor", Color{0.0f, 0.0f, 0.0f, 0.0f});
  // The top-right radius is registered as "borderRadiusRopRight": documents and scripts name it
  // so, and "borderRadiusTopRight" stays unknown.
  for (std::string_view name : {"borderWidth", "borderWidthTop", "borderWidthBottom", "borderWidthLeft",
                                "borderWidthRight", "borderRadius", "borderRadiusTopLeft", "borderRadiusRopRight",
                                "borderRadiusBottomLeft", "borderRadiusBottomRight"}) {
    prop(name, 0.0f);
  }
  prop("objectFit", ObjectFit::kFill);
  prop("objectPositionX", percent(50.0f));
}

// One registration function per record, in order.
template <std::size_t Index, typename T>
void registerOwn(std::string_view name, std::optional<T> value) {
  registerPropType<T>(g_props[kInlineProps + Index], name, std::move(value));
}

using RegisterFunction = void (*)();
constexpr std::array<RegisterFunction, kOwnFunctionProps> kOwnFunctions{
    +[] { registerOwn<0, Length>("objectPositionY", percent(50.0f)); },
    +[] { registerOwn<1, std::string>("viewBox", std::string()); },
    +[] { registerOwn<2, std::int32_t>("tabIndex", std::nullopt); },
    +[] { registerOwn<3, bool>("disabled", false); },
    +[] { registerOwn<4, bool>("selected", false); },
    +[] { registerOwn<5, MouseDragMode>("dragMode", MouseDragMode::kAbsolute); },
    +[] { registerOwn<6, bool>("pointerEvents", true); },
    +[] { registerOwn<7, StyleNameSet>("style", StyleNameSet{}); },
    +[] { registerOwn<8, Length>("anchorX", points(0.0f)); },
    +[] { registerOwn<9, Length>("anchorY", points(0.0f)); },
    +[] { registerOwn<10, Length>("translateX", points(0.0f)); },
    +[] { registerOwn<11, Length>("translateY", points(0.0f)); },
    +[] { registerOwn<12, Length>("scaleX", points(1.0f)); },
    +[] { registerOwn<13, Length>("scaleY", points(1.0f)); },
    +[] { registerOwn<14, Angle>("rotateZ", Angle{0.0f, Angle::Unit::kRadians}); },
    +[] { registerOwn<15, Any>("value", std::nullopt); },
    +[] { registerOwn<16, Any>("userData", std::nullopt); },
    +[] { registerOwn<17, float>("opacity", 1.0f); },
    +[] { registerOwn<18, float>("backgroundBlur", 0.0f); },
    +[] { registerOwn<19, EntityId>("entity", EntityId{0}); },
    +[] { registerOwn<20, PropId>("sortBy", PropId{}); },
    +[] { registerOwn<21, std::string>("onLoad", std::string()); },
    +[] { registerOwn<22, std::string>("onClick", std::string()); },
    +[] { registerOwn<23, std::string>("tooltipId", std::nullopt); },
    +[] { registerOwn<24, float>("tooltipDelay", 0.5f); },
    +[] { registerOwn<25, gfx::TextureRef>("texture", gfx::TextureRef{}); },
};

}  // namespace

void registerFrameworkProps() {
  registerInlineProps();
  for (RegisterFunction function : kOwnFunctions) {
    function();
  }
}

}  // namespace fyrne::gui
