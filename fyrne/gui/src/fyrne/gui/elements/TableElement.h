#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne {
class TypeDb;
}

namespace fyrne::gui {

namespace events {
struct ElementScrollEvent;
}

// The element kinds of a table: "table", its header "th", rows "tr", cells "td" and the column
// sizer "tdsizer". A table stacks its header above a scroll box around the rows list; children
// appended to the table land in the rows list, and a "th" appended moves to the header's place.
// The table publishes a TableContext to the elements below it; rows and header cells reach
// their table through it. The column widths follow TableColumns.h.
struct TableElement {
  // The placeholder, the scroll box with the rows list, the context and the listeners.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Registers TableContext and the reference widths' Dictionary<float> (the bind step).
  static void registerTypes(TypeDb& db);

  // Moves a "th" inserted into the table to the table's first DOM child, replacing the
  // placeholder or the earlier header, and publishes it as the context's header.
  static void installHeader(Element table, Element child, int index);
  // Scrolls the header sideways with the rows list (the rows list's scroll listener).
  static void syncHeaderScroll(const Element& rows, const events::ElementScrollEvent& event);
};

struct TableHeaderElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

struct TableRowElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

// A cell only takes its marker (and lays out its sizer).
struct TableColumnElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

struct TableColumnSizerElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

}  // namespace fyrne::gui
