#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GlobalRef.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/gui/Window.h"
#include "registry/DragEnded.h"
#include "registry/DragStarted.h"
#include "fyrne/gui/elements/SvgElement.h"

namespace fyrne::gui {

void registerGuiHandleTypes(TypeDb& db) {
  db.registerPrimitive<Document>("GuiDocument");
  db.registerPrimitive<Element>("GuiElement");

  // Context types; the element kinds register theirs with their own types.
  db.registerAnonymousType<ScriptElementContext>();
  db.registerAnonymousType<Window>();
  db.registerAnonymousType<GlobalRef>();
  db.registerAnonymousType<gfx::FontRef>();
  db.registerAnonymousType<gfx::TextureRef>();
  db.registerAnonymousType<gfx::Image>();
  db.registerAnonymousType<detail::DragStarted>();
  db.registerAnonymousType<detail::DragEnded>();
  // The parsed SVG files on their resource entities.
  SvgElement::registerTypes(db);
}

}  // namespace fyrne::gui
