/*
 * Registers an event type with the type database and fills its one static GuiEventInfo, so that
 * code holding the event only as an Any can find how to dispatch it. The first registration binds
 * the fields, fills the record, then stores the record's address under the current module and in
 * the type's own metadata. It has to run while a module is current and before the database is
 * frozen.
 */
#pragma once

#include <fyrne/Assert.h>
#include <fyrne/Attributes.h>
#include <fyrne/ModuleInfo.h>
#include <fyrne/StringId.h>
#include <fyrne/TypeBuilder.h>
#include <fyrne/TypeDb.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/RecordRegistration.h>

#include <string_view>

namespace fyrne::gui {

namespace detail {

// The base fields read the GuiEvent part: read-only, and for an Any holding no such event
// the field reads as the invalid Any.
inline Element eventCurrent(const events::GuiEvent& event) { return event.current; }
inline Element eventTarget(const events::GuiEvent& event) { return event.target; }
inline EventPhase eventPhase(const events::GuiEvent& event) { return event.phase; }

// Used twice per event: in the module's entry for the type and in the type's metadata.
inline constexpr StringId kGuiEventInfoKey{"gui_event_info"};
inline constexpr StringId kRegisteredGuiEventsKey{"registered_gui_events"};
inline constexpr StringId kGuiEventBaseKey{"gui_event_base"};

}  // namespace detail

template <typename E, typename OwnFields>
bool GuiDb::registerEvent(std::string_view name, EventFlags flags, TypeOptions options, OwnFields ownFields) {
  static_assert(std::is_base_of_v<events::GuiEvent, E>, "GUI events begin with their GuiEvent part");
  TypeDb& db = TypeDb::instance();
  // Read before the call below, which makes the type valid; read afterwards it would be true even
  // for a first registration, and the record would stay unfilled. Registering with bubbles false
  // and later with true leaves it false.
  const bool known = typeInfo<E>().isValid();
  const bool registered = db.registerEvent<E>(name, options, [&ownFields](TypeBuilder<E>& t) {
    ownFields(t);
    t.template bindDerivedField<&detail::eventCurrent>("current");
    t.template bindDerivedField<&detail::eventTarget>("target");
    t.template bindDerivedField<&detail::eventPhase>("phase");
  });
  FYRNE_ASSERT(registered);
  const TypeInfo& type = typeInfo<E>();
  FYRNE_ASSERT(type.isValid());
  if (known) {
    return true;  // a second registration keeps the fields, the record and the metadata
  }
  FYRNE_ASSERT(db.currentModule() != nullptr && db.currentModule()->meta != nullptr);
  FYRNE_ASSERT(!db.isFrozen());

  GuiEventInfo& info = detail::guiEventInfo<E>();
  info.type = &type;
  info.bubbles = flags.bubbles;
  info.cancelable = flags.cancelable;
  info.connect = &detail::connectErased<E>;
  info.dispatch = &detail::dispatchErased<E>;
  info.castErasedToBase = &detail::castErasedToBase<E>;
  // Outside a registration scope the owner becomes the invalid element type, so it is never null.
  const ElementType* scope = registrationScope();
  info.owner = scope != nullptr ? scope : &ElementType::invalid();

  // The Anys hold this pointer, not a copy; the record is static, so the address stays good.
  const GuiEventInfo* record = &info;
  db.currentModule()
      ->meta->child(detail::kRegisteredGuiEventsKey.value)
      .child(static_cast<std::uint32_t>(type.id))
      .set(detail::kGuiEventInfoKey.value, Any{record});
  Attributes& meta = db.mutableMetaData(type);
  meta.set(detail::kGuiEventInfoKey.value, Any{record});
  meta.setString(detail::kGuiEventBaseKey.value, "GuiEvent");
  return true;
}

template <typename E>
bool GuiDb::registerEvent(std::string_view name, EventFlags flags, TypeOptions options) {
  // With no fields of its own, the event gets just the three base fields.
  return registerEvent<E>(name, flags, options, [](TypeBuilder<E>&) {});
}

}  // namespace fyrne::gui
