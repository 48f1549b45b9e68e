#pragma once

namespace fyrne::gui {

class Element;

// The value of the prop "sortCompare": true when the first child goes before the second.
using SortCompare = bool (*)(Element first, Element second);

}  // namespace fyrne::gui
