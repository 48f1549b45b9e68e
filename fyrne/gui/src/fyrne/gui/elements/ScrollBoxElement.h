#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne {
class TypeDb;
}

namespace fyrne::gui {

// The element kind of the tag "scrollbox": scroll bars around one scrolled child, which it scrolls
// by wheel, keys, a middle-button drag and the bars. It keeps no state of its own: the offsets live
// in the child's scroll state, the page-repeat and drag states in the bars and thumbs. Its tree: a
// content wrapper ("display" contents, the default slot) holding the scrolled child, then the
// vertical and the horizontal bar, each holding a thumb with a body.
struct ScrollBoxElement {
  // kNone leaves wheel and keys to an enclosing scroll box; bars and pan still work.
  enum class ControlMode : std::int32_t { kDefault = 0, kNone = 1 };

  // The set-up of "scrollbox": the wrapper, the two bars, the input listeners, the child handlers
  // and the forwarding of the bar props.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Registers the scroll box's eight props while "scrollbox" is the registration scope.
  static void registerProps();
  // Registers "ScrollBoxControlMode" and the bars' "ScrollBarDirection" (the bind step).
  static void registerTypes(TypeDb& db);

  // The scrolled child: the wrapper's first child; invalid when there is none.
  static Element scrolledChild(const Element& scrollBox);
  // The vertical (1) and horizontal (2) bar; invalid when missing.
  static Element verticalBar(const Element& scrollBox);
  static Element horizontalBar(const Element& scrollBox);
};

}  // namespace fyrne::gui
