#include <fyrne/gui/Element.h>

namespace fyrne::gui {

// Styles come with the style code; until then no element uses a style through its "style" prop.
void Element::applyStyles(std::span<const std::uint32_t>) {}

void Element::clearStyles() {}

}  // namespace fyrne::gui
