#include "fyrne/gui/GuiEventInfo.h"

#include <fyrne/Attributes.h>
#include <fyrne/StringId.h>

namespace fyrne::gui {

const GuiEventInfo& GuiEventInfo::invalid() {
  static const GuiEventInfo record;
  return record;
}

const GuiEventInfo& findGuiEventInfo(const Any& value) { return findGuiEventInfo(value.type()); }

const GuiEventInfo& findGuiEventInfo(const TypeInfo& type) {
  if (!type.isValid() || type.meta == nullptr) {
    return GuiEventInfo::invalid();
  }
  const std::optional<Any> entry = type.meta->get(StringId{"gui_event_info"}.value);
  if (!entry) {
    return GuiEventInfo::invalid();
  }
  const GuiEventInfo* const* record = Any::tryGet<const GuiEventInfo*>(&*entry);
  return record != nullptr && *record != nullptr ? **record : GuiEventInfo::invalid();
}

}  // namespace fyrne::gui
