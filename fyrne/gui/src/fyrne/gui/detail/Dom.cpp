/*
 * Builds a window's registry and, on top of it, the root element. The services go into the
 * registry's context first, so that code given just a registry can find them, as systemContext
 * does. Named styles are looked up in the same registry. Destruction begins by expiring the weak
 * handles, while the registry still exists.
 */
#include "fyrne/gui/detail/Dom.h"

#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>

#include "fyrne/gui/detail/DocumentLayers.h"
#include "fyrne/gui/detail/DomNodeState.h"
#include "fyrne/gui/detail/ElementIdIndex.h"
#include "fyrne/gui/detail/ElementState.h"
#include "fyrne/gui/detail/GlobalTable.h"
#include "fyrne/gui/detail/PropNames.h"
#include "fyrne/gui/detail/RendererWords.h"
#include "fyrne/gui/detail/RootNodeState.h"
#include "fyrne/gui/detail/StyleIndex.h"
#include "fyrne/gui/detail/Tags.h"

namespace fyrne::gui::detail {

Dom::Dom(const SystemContext& systemContext)
    : m_registry(std::make_unique<GuiRegistry>()), m_self(this, [](Dom*) {}) {
  auto& context = m_registry->ctx();
  context.emplace<SystemContext>(systemContext);
  context.emplace<Storage*>(systemContext.storage);
  // The document receives a DOM still under construction: the registry and m_self are set by now,
  // m_root is not.
  context.emplace<Document>(*this);
  context.emplace<GlobalTable>();
  context.emplace<ElementIdIndex>();
  context.emplace<StyleIndex>();
  StyleIndex::trackTargets(*m_registry);
  connectRendererWords(*m_registry);

  const GuiEntity root = m_registry->create();
  m_registry->emplace<DomNodeState>(root);
  m_registry->emplace<ElementState>(root, static_cast<TagId>(StringId{"#root"}.value), kNullEntity, root);
  m_root = createRootElement(Element{m_registry.get(), root});
}

const SystemContext& Dom::systemContext(const GuiRegistry& registry) {
  // Static, so the reference returned for a registry without a context stays valid.
  static const SystemContext kNone;
  const auto* context = registry.ctx().find<SystemContext>();
  return context != nullptr ? *context : kNone;
}

Element Dom::getStyle(std::string_view name) {
  return Element{m_registry.get(), StyleIndex::getNamed(*m_registry, textId(name), name)};
}

// Documents see the DOM gone before its elements go.
Dom::~Dom() { m_self.reset(); }

}  // namespace fyrne::gui::detail
