#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/Result.h>
#include <fyrne/TypeFlags.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/PropType.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace fyrne::gui {

// The GUI database: the element props and element tags by id. Records are never removed.
// Registration and lookups happen on the main thread.
class GuiDb {
public:
  // At most this many script-defined element types, each with a name under this many bytes.
  static constexpr std::size_t kMaxScriptElementTypes = 4096;
  static constexpr std::size_t kMaxTagNameLength = 255;

  // The process's database, built on first use. Tests may build databases of their own.
  static GuiDb& instance();

  GuiDb() = default;
  GuiDb(const GuiDb&) = delete;
  GuiDb& operator=(const GuiDb&) = delete;

  // The registered record, or PropType::invalid() for 0 and unknown ids.
  const PropType& getPropType(PropId id) const;
  // The registered record, or ElementType::invalid() for unknown ids.
  const ElementType& getElementType(TagId id) const;

  // Calls `visit` with every prop record and with every tag record, in the order their ids
  // were first entered.
  template <typename Visit>
  void forEachPropType(Visit&& visit) const {
    for (const auto& entry : m_props) {
      visit(*entry.second);
    }
  }
  template <typename Visit>
  void forEachElementType(Visit&& visit) const {
    for (const auto& entry : m_tags) {
      visit(*entry.second);
    }
  }

  // Enter the record's address under its id; a record of the same id is replaced. The record
  // must outlive the database.
  void addPropType(const PropType& type);
  void addElementType(const ElementType& type);

  // Registers an element type defined by a script, or returns the one already registered under
  // the name's id. It takes the place of a framework or application tag of the same id.
  Result<const ElementType*> addScriptElementType(std::string_view name);

  // How a GUI event travels through the element tree (see GuiEventInfo).
  struct EventFlags {
    bool bubbles = false;
    bool cancelable = false;
  };

  // Registers GUI event E (a struct beginning with its events::GuiEvent part) under `name` in
  // the module being bound: its own fields as `ownFields` (a callable taking TypeBuilder<E>&)
  // binds them, then the read-only base fields "current", "target" and "phase"; then fills
  // E's GuiEventInfo and files it under "gui_event_info" in E's metadata and under
  // "registered_gui_events" in the module's. A second registration changes nothing. Only
  // before the freeze. Defined in GuiEventRegistration.h.
  template <typename E, typename OwnFields>
  static bool registerEvent(std::string_view name, EventFlags flags, TypeOptions options, OwnFields ownFields);
  template <typename E>
  static bool registerEvent(std::string_view name, EventFlags flags, TypeOptions options = TypeOptions::kNone);
  template <typename E, typename OwnFields>
  static bool registerEvent(std::string_view name, EventFlags flags, OwnFields ownFields) {
    return registerEvent<E>(name, flags, TypeOptions::kNone, std::move(ownFields));
  }

private:
  DenseMap<TagId, const ElementType*> m_tags;
  DenseMap<PropId, const PropType*> m_props;
  // Held through pointers: the tag table refers to them by address, and names are viewed.
  DenseMap<TagId, std::unique_ptr<ElementType>> m_scriptTags;
  DenseMap<TagId, std::unique_ptr<const std::string>> m_scriptTagNames;
};

}  // namespace fyrne::gui
