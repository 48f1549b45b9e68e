#include "fyrne/gui/GuiDb.h"

#include <fyrne/StringId.h>

#include "script/LuaElementPrototype.h"

namespace fyrne::gui {

const PropType& PropType::invalid() {
  static const PropType record;
  return record;
}

const ElementType& ElementType::invalid() {
  static const ElementType record;
  return record;
}

GuiDb& GuiDb::instance() {
  static GuiDb db;
  return db;
}

const PropType& GuiDb::getPropType(PropId id) const {
  auto it = m_props.find(id);
  return it != m_props.end() ? *it->second : PropType::invalid();
}

const ElementType& GuiDb::getElementType(TagId id) const {
  auto it = m_tags.find(id);
  return it != m_tags.end() ? *it->second : ElementType::invalid();
}

void GuiDb::addPropType(const PropType& type) { m_props.insert_or_assign(type.id, &type); }

void GuiDb::addElementType(const ElementType& type) { m_tags.insert_or_assign(type.id, &type); }

Result<const ElementType*> GuiDb::addScriptElementType(std::string_view name) {
  const auto id = static_cast<TagId>(fyrne::detail::fnv1a32Signed(name, fyrne::detail::kFnv32OffsetBasis));
  if (auto it = m_scriptTags.find(id); it != m_scriptTags.end()) {
    return static_cast<const ElementType*>(it->second.get());
  }
  if (name.size() > kMaxTagNameLength) {
    return "Tag name is too long";
  }
  if (m_scriptTagNames.size() >= kMaxScriptElementTypes) {
    return "Maximum number of script-defined elements exceeded";
  }
  const auto& stored = *m_scriptTagNames.insert_or_assign(id, std::make_unique<const std::string>(name)).first->second;
  auto record = std::make_unique<ElementType>(ElementType{
      .id = id, .name = stored, .textProp = {}, .scriptDefined = true, .internal = false, .setUp = &detail::LuaElementPrototype::create});
  const ElementType* address = record.get();
  m_scriptTags.insert_or_assign(id, std::move(record));
  addElementType(*address);
  return address;
}

}  // namespace fyrne::gui
