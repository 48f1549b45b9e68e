#include "fyrne/gui/RecordRegistration.h"

#include <fyrne/StringId.h>
#include <fyrne/gui/GuiDb.h>

#include <algorithm>
#include <array>

namespace fyrne::gui {

namespace {

const ElementType* g_scope = nullptr;

std::uint32_t nameId(std::string_view name) {
  return fyrne::detail::fnv1a32Signed(name, fyrne::detail::kFnv32OffsetBasis);
}

// The framework's structural tags, hidden from the scripts' table of element types.
bool isInternalTagName(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kInternal{"script", "#root", "#modal", "observer", "positioner"};
  return std::find(kInternal.begin(), kInternal.end(), name) != kInternal.end();
}

}  // namespace

const ElementType* registrationScope() noexcept { return g_scope; }

void registerPropRecord(PropType& record, std::string_view name, const TypeInfo& valueType, Any defaultValue,
                        const PropOptions& options) {
  const auto id = static_cast<PropId>(nameId(name));
  if (record.id == id) {
    return;
  }
  record.id = id;
  record.valueType = &valueType;
  record.owner = g_scope != nullptr ? g_scope : &ElementType::invalid();
  record.defaultValue = std::move(defaultValue);
  record.name = name;
  record.hidden = options.hidden;
  GuiDb::instance().addPropType(record);
}

void registerElementType(ElementType& record, std::string_view name, const TagOptions& options) {
  const auto id = static_cast<TagId>(nameId(name));
  if (record.id == id) {
    return;
  }
  record.id = id;
  record.name = name;
  record.textProp = options.textProp;
  record.setUp = options.setUp;
  record.scriptDefined = false;
  record.internal = isInternalTagName(name) || (g_scope != nullptr ? g_scope : &ElementType::invalid())->internal;
  if (options.registerProps != nullptr) {
    const ElementType* outer = std::exchange(g_scope, &record);
    options.registerProps();
    g_scope = outer;
  }
  GuiDb::instance().addElementType(record);
}

}  // namespace fyrne::gui
