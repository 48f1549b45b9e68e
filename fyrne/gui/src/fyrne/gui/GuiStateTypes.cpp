/*
 * Describes the saved window state and the app start event to the type database, binding each
 * field under a text name.
 */
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/events/AppStartEvent.h"

namespace fyrne::gui {

void registerGuiStateTypes(TypeDb& db) {
  db.registerModel<WindowState>("WindowState", [](TypeBuilder<WindowState>& t) {
    // Indexed because restoreWindowState() finds a window's entity by the value of this field.
    t.bindField<&WindowState::name>("name", FieldOptions::kIndex);
    t.bindField<&WindowState::position>("position");
    t.bindField<&WindowState::size>("size");
  });
  db.registerEvent<events::AppStartEvent>("AppStartEvent", [](TypeBuilder<events::AppStartEvent>& t) {
    t.bindField<&events::AppStartEvent::isAdditionalInstance>("isAdditionalInstance");
    t.bindField<&events::AppStartEvent::args>("args");
  });
}

}  // namespace fyrne::gui
