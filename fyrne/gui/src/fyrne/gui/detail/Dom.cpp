#include "fyrne/gui/detail/Dom.h"

#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>

#include "fyrne/gui/detail/DomNodeState.h"
#include "fyrne/gui/detail/ElementIdIndex.h"
#include "fyrne/gui/detail/ElementState.h"
#include "fyrne/gui/detail/GlobalTable.h"
#include "fyrne/gui/detail/PropNames.h"
#include "fyrne/gui/detail/RootNodeState.h"
#include "fyrne/gui/detail/StyleIndex.h"
#include "fyrne/gui/detail/Tags.h"

namespace fyrne::gui::detail {

Dom::Dom(Storage* storage) : m_registry(std::make_unique<GuiRegistry>()), m_self(this, [](Dom*) {}) {
  auto& context = m_registry->ctx();
  context.emplace<Storage*>(storage);
  context.emplace<Document>(*this);
  context.emplace<GlobalTable>();
  context.emplace<ElementIdIndex>();
  context.emplace<StyleIndex>();
  StyleIndex::trackTargets(*m_registry);

  const GuiEntity root = m_registry->create();
  m_registry->emplace<DomNodeState>(root);
  m_registry->emplace<ElementState>(root, static_cast<TagId>(StringId{"#root"}.value), kNullEntity, root);
  m_registry->emplace<Tags::RootNode>(root);
  m_registry->emplace<RootNodeState>(root);
  m_root = Element{m_registry.get(), root};
}

Element Dom::getStyle(std::string_view name) {
  return Element{m_registry.get(), StyleIndex::getNamed(*m_registry, textId(name), name)};
}

// Documents see the DOM gone before its elements go.
Dom::~Dom() { m_self.reset(); }

}  // namespace fyrne::gui::detail
