#pragma once

#include "fyrne/fwd.h"

namespace fyrne::gui {

// The GUI's type registrations, run by the GUI module's bind step (with "gui" the current
// module), in this order; the core value types must be registered already.

// The value types as primitives: "Length", "LengthUnit", "Angle", "AngleUnit", the graphics
// value types of fyrne::gfx::registerValueTypes ("Color" to "RectI"), "KeyModifierState",
// "PropId", "TagId" and "StyleNameSet". Length and Angle convert with String, the four integer
// types, Float64, Float32 and Bool; the units, PropId and TagId with String and the integers;
// StyleNameSet with String, and it has a JSON form (a string holding its text).
// It also registers the anonymous types GlobalRef and SortCompare (the values of references to
// document globals and of "sortCompare").
void registerGuiValueTypes(TypeDb& db);

// The 24 enumerations of GuiEnums.h (with fyrne::gfx's TextWrap, HorizontalAlign as
// "TextAlign" and TextOverflow), each with its values and names from GuiEnumValues.h;
// KeyModifier and KeyCode, whose values have gaps, convert only from numbers and texts that
// name one of their values.
void registerGuiEnums(TypeDb& db);

// The handles "GuiDocument" (fyrne::gui::Document, equal on one window's DOM) and "GuiElement"
// (fyrne::gui::Element, equal and hashed by entity) as primitives, then the seven anonymous
// types that travel in Anys without a name: ScriptElementContext, GlobalRef, gfx::FontRef,
// gfx::TextureRef, gfx::Image and the DOM's two drag records. Anonymous types cannot be
// registered after the type database is frozen, so all seven are registered here.
void registerGuiHandleTypes(TypeDb& db);

// "WindowState" (a model indexed by its name) and "AppStartEvent", with their fields.
void registerGuiStateTypes(TypeDb& db);

// The 53 GUI events in the module "gui", each with its fields, the base fields "current",
// "target" and "phase" and its GuiEventInfo (GuiDb::registerEvent). ShowKeyboardEvent is
// transient. Binds the anonymous touch point and its list, which the touch events hold, before
// them. Needs the handle types.
void registerGuiEvents(TypeDb& db);

// The 13 GUI actions in order; the first seven (OpenUrl to GetPlatform) may run on workers,
// BindGuiScriptState is not serialisable.
void registerGuiActions(TypeDb& db);

// The font format ("ttf", FontFileFormat) and the image format (eight extensions,
// ImageFileFormat) in the file format registry, once per process; needs the anonymous types.
void registerGuiFileFormats();

}  // namespace fyrne::gui
