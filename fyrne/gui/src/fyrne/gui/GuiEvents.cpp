#include "fyrne/Array.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiEventRegistration.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/TouchPoint.h"
#include "fyrne/gui/events/AppQuitEvent.h"
#include "fyrne/gui/events/DocumentLoadEvent.h"
#include "fyrne/gui/events/ChangeEvent.h"
#include "fyrne/gui/events/ErrorEvent.h"
#include "fyrne/gui/events/WindowCloseEvent.h"
#include "fyrne/gui/events/WindowResizeEvent.h"
#include "fyrne/gui/events/MouseEnterEvent.h"
#include "fyrne/gui/events/MouseLeaveEvent.h"
#include "fyrne/gui/events/MouseMoveEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseScrollEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/MouseDoubleClickEvent.h"
#include "fyrne/gui/events/WarpMouseEvent.h"
#include "fyrne/gui/events/MouseDragMoveEvent.h"
#include "fyrne/gui/events/MouseDragStartEvent.h"
#include "fyrne/gui/events/MouseDragEndEvent.h"
#include "fyrne/gui/events/MouseDragEnterEvent.h"
#include "fyrne/gui/events/MouseDragLeaveEvent.h"
#include "fyrne/gui/events/MouseDragOverEvent.h"
#include "fyrne/gui/events/MouseDragDropEvent.h"
#include "fyrne/gui/events/DropEnterEvent.h"
#include "fyrne/gui/events/DropMoveEvent.h"
#include "fyrne/gui/events/DropLeaveEvent.h"
#include "fyrne/gui/events/DropTextEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/gui/events/TouchesBeganEvent.h"
#include "fyrne/gui/events/TouchesMovedEvent.h"
#include "fyrne/gui/events/TouchesCancelledEvent.h"
#include "fyrne/gui/events/TouchesEndedEvent.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/KeyUpEvent.h"
#include "fyrne/gui/events/TextInputEvent.h"
#include "fyrne/gui/events/TextCompositionEvent.h"
#include "fyrne/gui/events/TextCompositionCancelEvent.h"
#include "fyrne/gui/events/ShowKeyboardEvent.h"
#include "fyrne/gui/events/PasteClipboardDataEvent.h"
#include "fyrne/gui/events/StoreClipboardDataEvent.h"
#include "fyrne/gui/events/ElementResizeEvent.h"
#include "fyrne/gui/events/ElementScrollEvent.h"
#include "fyrne/gui/events/ElementStateChangeEvent.h"
#include "fyrne/gui/events/ModalElementAppendedEvent.h"
#include "fyrne/gui/events/ModalElementRemovedEvent.h"
#include "fyrne/gui/events/FocusEvent.h"
#include "fyrne/gui/events/BlurEvent.h"
#include "fyrne/gui/events/FocusInEvent.h"
#include "fyrne/gui/events/FocusOutEvent.h"
#include "fyrne/gui/events/ResourceLoadedEvent.h"
#include "fyrne/gui/events/ResourceUnloadedEvent.h"
#include "fyrne/gui/events/ResourceLoadErrorEvent.h"
#include "fyrne/gui/events/TableHeaderChangeEvent.h"
#include "fyrne/gui/events/ValueChangeEvent.h"

namespace fyrne::gui {

using namespace events;  // NOLINT(google-build-using-namespace): the 53 registrations read as a table

void registerGuiEvents(TypeDb& db) {
  (void)db;  // the registrations go to the database being bound (TypeDb::instance())
  GuiDb::registerEvent<AppQuitEvent>("AppQuitEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<DocumentLoadEvent>("DocumentLoadEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<ChangeEvent>("ChangeEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<ErrorEvent>("ErrorEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<MouseEnterEvent>("MouseEnterEvent", {.bubbles = true, .cancelable = false}, [](TypeBuilder<MouseEnterEvent>& t) {
    t.bindField<&MouseEnterEvent::pos>("pos");
    t.bindField<&MouseEnterEvent::mods>("mods");
  });
  GuiDb::registerEvent<MouseLeaveEvent>("MouseLeaveEvent", {.bubbles = true, .cancelable = false}, [](TypeBuilder<MouseLeaveEvent>& t) {
    t.bindField<&MouseLeaveEvent::pos>("pos");
    t.bindField<&MouseLeaveEvent::mods>("mods");
  });
  GuiDb::registerEvent<MouseMoveEvent>("MouseMoveEvent", {.bubbles = true, .cancelable = false}, [](TypeBuilder<MouseMoveEvent>& t) {
    t.bindField<&MouseMoveEvent::pos>("pos");
    t.bindField<&MouseMoveEvent::delta>("delta");
  });
  GuiDb::registerEvent<MouseDownEvent>("MouseDownEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDownEvent>& t) {
    t.bindField<&MouseDownEvent::button>("button");
    t.bindField<&MouseDownEvent::pos>("pos");
    t.bindField<&MouseDownEvent::mods>("mods");
    t.bindField<&MouseDownEvent::clickCount>("clickCount");
  });
  GuiDb::registerEvent<MouseScrollEvent>("MouseScrollEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseScrollEvent>& t) {
    t.bindField<&MouseScrollEvent::pos>("pos");
    t.bindField<&MouseScrollEvent::delta>("delta");
    t.bindField<&MouseScrollEvent::mods>("mods");
  });
  GuiDb::registerEvent<MouseUpEvent>("MouseUpEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseUpEvent>& t) {
    t.bindField<&MouseUpEvent::button>("button");
    t.bindField<&MouseUpEvent::pos>("pos");
    t.bindField<&MouseUpEvent::mods>("mods");
  });
  GuiDb::registerEvent<MouseClickEvent>("MouseClickEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseClickEvent>& t) {
    t.bindField<&MouseClickEvent::button>("button");
    t.bindField<&MouseClickEvent::pos>("pos");
    t.bindField<&MouseClickEvent::mods>("mods");
  });
  GuiDb::registerEvent<MouseDoubleClickEvent>("MouseDoubleClickEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDoubleClickEvent>& t) {
    t.bindField<&MouseDoubleClickEvent::button>("button");
    t.bindField<&MouseDoubleClickEvent::pos>("pos");
    t.bindField<&MouseDoubleClickEvent::mods>("mods");
  });
  GuiDb::registerEvent<DropEnterEvent>("DropEnterEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<DropMoveEvent>("DropMoveEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<DropLeaveEvent>("DropLeaveEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<DropTextEvent>("DropTextEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<DropFileEvent>("DropFileEvent", {.bubbles = true, .cancelable = true});
  // The touch list is no field, so nothing else binds its record (and the touch point's, both
  // anonymous) before the freeze; bound on a first use afterwards, it would write the type
  // database while other threads read it.
  typeInfo<Array<TouchPoint>>();
  GuiDb::registerEvent<TouchesBeganEvent>("TouchesBeganEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<TouchesMovedEvent>("TouchesMovedEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<TouchesCancelledEvent>("TouchesCancelledEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<TouchesEndedEvent>("TouchesEndedEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<MouseDragMoveEvent>("MouseDragEvent", {.bubbles = false, .cancelable = true}, [](TypeBuilder<MouseDragMoveEvent>& t) {
    t.bindField<&MouseDragMoveEvent::pos>("pos");
    t.bindField<&MouseDragMoveEvent::delta>("delta");
    t.bindField<&MouseDragMoveEvent::offset>("offset");
    t.bindField<&MouseDragMoveEvent::mods>("mods");
    t.bindField<&MouseDragMoveEvent::mode>("mode");
    t.bindField<&MouseDragMoveEvent::data>("data");
  });
  GuiDb::registerEvent<MouseDragStartEvent>("MouseDragStartEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDragStartEvent>& t) {
    t.bindField<&MouseDragStartEvent::pos>("pos");
    t.bindField<&MouseDragStartEvent::button>("button");
    t.bindField<&MouseDragStartEvent::mods>("mods");
    t.bindField<&MouseDragStartEvent::data>("data");
  });
  GuiDb::registerEvent<MouseDragEndEvent>("MouseDragEndEvent", {.bubbles = false, .cancelable = false}, [](TypeBuilder<MouseDragEndEvent>& t) {
    t.bindField<&MouseDragEndEvent::pos>("pos");
    t.bindField<&MouseDragEndEvent::offset>("offset");
    t.bindField<&MouseDragEndEvent::mods>("mods");
    t.bindField<&MouseDragEndEvent::mode>("mode");
    t.bindField<&MouseDragEndEvent::data>("data");
    t.bindField<&MouseDragEndEvent::wasCanceled>("wasCanceled");
  });
  GuiDb::registerEvent<MouseDragEnterEvent>("MouseDragEnterEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDragEnterEvent>& t) {
    t.bindField<&MouseDragEnterEvent::pos>("pos");
    t.bindField<&MouseDragEnterEvent::mods>("mods");
    t.bindField<&MouseDragEnterEvent::data>("data");
  });
  GuiDb::registerEvent<MouseDragLeaveEvent>("MouseDragLeaveEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDragLeaveEvent>& t) {
    t.bindField<&MouseDragLeaveEvent::pos>("pos");
    t.bindField<&MouseDragLeaveEvent::mods>("mods");
    t.bindField<&MouseDragLeaveEvent::data>("data");
  });
  GuiDb::registerEvent<MouseDragOverEvent>("MouseDragOverEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDragOverEvent>& t) {
    t.bindField<&MouseDragOverEvent::pos>("pos");
    t.bindField<&MouseDragOverEvent::mods>("mods");
    t.bindField<&MouseDragOverEvent::data>("data");
  });
  GuiDb::registerEvent<MouseDragDropEvent>("MouseDragDropEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<MouseDragDropEvent>& t) {
    t.bindField<&MouseDragDropEvent::pos>("pos");
    t.bindField<&MouseDragDropEvent::mods>("mods");
    t.bindField<&MouseDragDropEvent::data>("data");
  });
  GuiDb::registerEvent<WarpMouseEvent>("WarpMouseEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<KeyDownEvent>("KeyDownEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<KeyDownEvent>& t) {
    t.bindField<&KeyDownEvent::keyCode>("keyCode");
    t.bindField<&KeyDownEvent::mods>("mods");
  });
  GuiDb::registerEvent<KeyUpEvent>("KeyUpEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<KeyUpEvent>& t) {
    t.bindField<&KeyUpEvent::keyCode>("keyCode");
    t.bindField<&KeyUpEvent::mods>("mods");
  });
  GuiDb::registerEvent<TextInputEvent>("TextInputEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<TextCompositionEvent>("TextCompositionEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<TextCompositionCancelEvent>("TextCompositionCancelEvent", {.bubbles = true, .cancelable = false});
  GuiDb::registerEvent<WindowResizeEvent>("WindowResizeEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<ElementResizeEvent>("ElementResizeEvent", {.bubbles = false, .cancelable = false}, [](TypeBuilder<ElementResizeEvent>& t) {
    t.bindField<&ElementResizeEvent::size>("size");
    t.bindField<&ElementResizeEvent::overflow>("overflow");
  });
  GuiDb::registerEvent<ElementScrollEvent>("ElementScrollEvent", {.bubbles = false, .cancelable = false}, [](TypeBuilder<ElementScrollEvent>& t) {
    t.bindField<&ElementScrollEvent::childOffset>("childOffset");
  });
  GuiDb::registerEvent<ElementStateChangeEvent>("ElementStateChangeEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<ModalElementAppendedEvent>("ModalElementAppendedEvent", {.bubbles = false, .cancelable = false}, [](TypeBuilder<ModalElementAppendedEvent>& t) {
    t.bindField<&ModalElementAppendedEvent::modalElement>("modalElement");
  });
  GuiDb::registerEvent<ModalElementRemovedEvent>("ModalElementRemovedEvent", {.bubbles = false, .cancelable = false}, [](TypeBuilder<ModalElementRemovedEvent>& t) {
    t.bindField<&ModalElementRemovedEvent::modalElement>("modalElement");
  });
  GuiDb::registerEvent<FocusEvent>("FocusEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<BlurEvent>("BlurEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<FocusInEvent>("FocusInEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<FocusOutEvent>("FocusOutEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<WindowCloseEvent>("WindowCloseEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<ResourceLoadedEvent>("ResourceLoadedEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<ResourceUnloadedEvent>("ResourceUnloadedEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<ResourceLoadErrorEvent>("ResourceLoadErrorEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<ResourceLoadErrorEvent>& t) {
    t.bindField<&ResourceLoadErrorEvent::error>("error");
  });
  GuiDb::registerEvent<TableHeaderChangeEvent>("TableHeaderChangeEvent", {.bubbles = false, .cancelable = false});
  GuiDb::registerEvent<ValueChangeEvent>("ValueChangeEvent", {.bubbles = true, .cancelable = true});
  GuiDb::registerEvent<PasteClipboardDataEvent>("PasteClipboardDataEvent", {.bubbles = true, .cancelable = true}, [](TypeBuilder<PasteClipboardDataEvent>& t) {
    t.bindField<&PasteClipboardDataEvent::data>("data");
    t.bindField<&PasteClipboardDataEvent::mousePos>("mousePos");
    t.bindField<&PasteClipboardDataEvent::keyMods>("keyMods");
  });
  GuiDb::registerEvent<StoreClipboardDataEvent>("StoreClipboardDataEvent", {.bubbles = true, .cancelable = false}, [](TypeBuilder<StoreClipboardDataEvent>& t) {
    t.bindField<&StoreClipboardDataEvent::data>("data");
  });
  GuiDb::registerEvent<ShowKeyboardEvent>("ShowKeyboardEvent", {.bubbles = true, .cancelable = false}, TypeOptions::kTransient);
}

}  // namespace fyrne::gui
