#pragma once

#include <fyrne/StringId.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/RecordRegistration.h>

#include <optional>
#include <utility>
#include <string_view>

namespace fyrne::gui::testing {

// Registers the prop unless the GUI database knows it already (the framework's own record then
// stays in place).
template <typename T>
void registerPropIfAbsent(PropType& record, std::string_view name, T defaultValue) {
  if (GuiDb::instance().getPropType(static_cast<PropId>(hashStringId(name))).id == PropId{}) {
    registerPropType<T>(record, name, std::optional<T>(std::move(defaultValue)));
  }
}

// The seven transform props and "opacity" with the framework's types and defaults: lengths of
// 0 points (scales 1 point), an angle of 0 radians, an opacity of 1.
inline void registerMotionProps() {
  static PropType anchorX, anchorY, translateX, translateY, scaleX, scaleY, rotateZ, opacity;
  const Length zero{0, Length::Unit::kPoints};
  const Length one{1, Length::Unit::kPoints};
  registerPropIfAbsent(anchorX, "anchorX", zero);
  registerPropIfAbsent(anchorY, "anchorY", zero);
  registerPropIfAbsent(translateX, "translateX", zero);
  registerPropIfAbsent(translateY, "translateY", zero);
  registerPropIfAbsent(scaleX, "scaleX", one);
  registerPropIfAbsent(scaleY, "scaleY", one);
  registerPropIfAbsent(rotateZ, "rotateZ", Angle{0, Angle::Unit::kRadians});
  registerPropIfAbsent(opacity, "opacity", 1.0f);
}

}  // namespace fyrne::gui::testing
