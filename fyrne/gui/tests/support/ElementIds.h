#pragma once

#include "fyrne/StringId.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/TagId.h"

namespace fyrne::gui::testing {

// The id of a prop by its name, the one the element code uses.
using fyrne::gui::detail::kProp;

// The id of an element tag by its name.
template <StringId Name>
inline constexpr auto kTag = static_cast<TagId>(Name.value);

inline constexpr PropId kTabIndex = kProp<"tabIndex">;

}  // namespace fyrne::gui::testing
