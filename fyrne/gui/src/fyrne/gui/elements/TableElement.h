#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kinds of a table: "table", its header "th", rows "tr", cells "td" and the column
// sizer "tdsizer". Their set-ups give the elements their parts when the table is built.
struct TableElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};
struct TableHeaderElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};
struct TableRowElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};
// A cell only takes its marker, so its set-up needs the registry and the entity alone.
struct TableColumnElement {
  static void create(detail::GuiRegistry* registry, detail::GuiEntity entity);
};
struct TableColumnSizerElement {
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

}  // namespace fyrne::gui
