#include "fyrne/gui/detail/HandlerProps.h"

namespace fyrne::gui::detail {

// The script handlers arrive with the GUI's event listeners; until then no element has one.
void updateHandlerProp(const Element&, PropId, std::string_view) {}

}  // namespace fyrne::gui::detail
