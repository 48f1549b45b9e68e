#include "fyrne/gui/GuiEnums.h"

#include "fyrne/TypeDb.h"
#include "fyrne/detail/ListedEnumConversions.h"
#include "fyrne/gui/GuiEnumValues.h"
#include "fyrne/gui/GuiTypes.h"
#include "registry/EnumTableRegistration.h"

namespace fyrne::gui {
namespace {

void registerInputEnums(TypeDb& db) {
  detail::registerEnumTable<kKeyModifierValues>(db, "KeyModifier");
  detail::registerEnumTable<kKeyCodeValues>(db, "KeyCode");
  // Single bits and key codes with gaps: a number or text converts only when it names a value
  // (KeyModifier 3, shift and ctrl together, is a KeyModifierState, not a KeyModifier).
  registerListedEnumConversions<KeyModifier>(db);
  registerListedEnumConversions<KeyCode>(db);
  detail::registerEnumTable<kPositionValues>(db, "Position");
  detail::registerEnumTable<kEventPhaseValues>(db, "EventPhase");
  detail::registerEnumTable<kBoxKindValues>(db, "BoxKind");
  detail::registerEnumTable<kBoxSizingValues>(db, "BoxSizing");
  detail::registerEnumTable<kMouseButtonValues>(db, "MouseButton");
  detail::registerEnumTable<kMouseCursorValues>(db, "MouseCursor");
  detail::registerEnumTable<kMouseDragModeValues>(db, "MouseDragMode");
}

void registerLayoutEnums(TypeDb& db) {
  detail::registerEnumTable<kAlignContentValues>(db, "AlignContent");
  detail::registerEnumTable<kFlexAlignValues>(db, "FlexAlign");
  detail::registerEnumTable<kJustifyContentValues>(db, "JustifyContent");
  detail::registerEnumTable<kFlexDirectionValues>(db, "FlexDirection");
  detail::registerEnumTable<kFlexWrapValues>(db, "FlexWrap");
  detail::registerEnumTable<kDisplayValues>(db, "Display");
  detail::registerEnumTable<kOverflowValues>(db, "Overflow");
}

void registerTextEnums(TypeDb& db) {
  detail::registerEnumTable<kTextWrapValues>(db, "TextWrap");
  detail::registerEnumTable<kTextAlignValues>(db, "TextAlign");
  detail::registerEnumTable<kTextOverflowValues>(db, "TextOverflow");
  detail::registerEnumTable<kObjectFitValues>(db, "ObjectFit");
  detail::registerEnumTable<kFontFeaturesValues>(db, "FontFeatures");
}

void registerMotionEnums(TypeDb& db) {
  detail::registerEnumTable<kPositioningRuleValues>(db, "PositioningRule");
  detail::registerEnumTable<kTweenValues>(db, "Tween");
  detail::registerEnumTable<kEaseValues>(db, "Ease");
}

}  // namespace

void registerGuiEnums(TypeDb& db) {
  registerInputEnums(db);
  registerLayoutEnums(db);
  registerTextEnums(db);
  registerMotionEnums(db);
}

}  // namespace fyrne::gui
