#include <fyrne/gui/Element.h>

namespace fyrne::gui {

// Prop interpolations come with animation sequences; until then none runs.
void Element::stopPropAnimation(PropId) {}

}  // namespace fyrne::gui
