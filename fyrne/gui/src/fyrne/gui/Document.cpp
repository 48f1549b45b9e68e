/*
 * Gives access to one element tree through the Dom it points to, with a weak reference kept beside
 * the plain pointer. Styles and elements are found by numeric ids made from their text, through
 * indexes that live in the registry's context. Styles are elements too, so default styles are
 * written with the same setProp() as other properties.
 */
#include "fyrne/gui/Document.h"

#include <fmt/format.h>
#include <fyrne/gfx/Color4.h>

#include <fyrne/Assert.h>

#include "dom/Dom.h"
#include "registry/ElementIdIndex.h"
#include "fyrne/gui/PropNames.h"
#include "registry/StyleIndex.h"

#include <string>

namespace fyrne::gui {

using detail::kProp;

Document::Document(detail::Dom& dom) : m_dom(&dom), m_alive(dom.weakSelf()) {}

Element Document::root() const { return isValid() ? m_dom->root() : Element{}; }

Element Document::getStyle(std::string_view name, std::string_view state) const {
  if (!isValid()) {
    return {};
  }
  if (state.empty()) {
    return m_dom->getStyle(name);
  }
  auto& registry = m_dom->registry();
  // A state variant is a style of its own, such as "scrollbox.trackStyle:hover"; its id is derived
  // from the id of the base name and the state.
  const std::uint32_t id = detail::StyleIndex::variantId(detail::textId(name), state);
  return Element{&registry, detail::StyleIndex::getNamed(registry, id, fmt::format("{}:{}", name, state))};
}

Element Document::findById(std::string_view id) const {
  if (!isValid()) {
    return {};
  }
  auto& registry = m_dom->registry();
  const auto* index = registry.ctx().find<detail::ElementIdIndex>();
  FYRNE_ASSERT(index != nullptr, "index != nullptr");
  auto it = index->entities.find(detail::textId(id));
  return it != index->entities.end() ? Element{&registry, it->second} : Element{};
}

void Document::clear() const {
  if (!isValid()) {
    return;
  }
  const Element root = m_dom->root();
  root.children().clear();
  const Element::Slot layers = root.domChildren();
  // The slot was emptied above; here the root's direct DOM children go, last first, until only the
  // first is left.
  while (layers.size() > 1) {
    layers.back().removeFromParent();
  }
}

void Document::clearStyles() const {
  if (!isValid()) {
    return;
  }
  auto& registry = m_dom->registry();
  if (const auto* index = registry.ctx().find<detail::StyleIndex>()) {
    for (const auto& [nameId, entity] : index->styles) {
      // Only the properties are cleared. The style elements stay in the index, so handles to them
      // remain usable.
      Element(&registry, entity).clearProps();
    }
  }
}

void Document::createDefaultStyles() const {
  using Color = gfx::Color4<float>;
  struct Row {
    std::string_view name;
    std::string_view state;
    Color fill;
    bool rounded;
  };
  static constexpr Row kRows[] = {
      {"scrollbox.trackStyle", "", {0.0f, 0.0f, 0.0f, 0.5f}, true},
      {"scrollbox.trackStyle", "hover", {0.0f, 0.0f, 0.0f, 1.0f}, false},
      {"scrollbox.thumbStyle", "", {0.8f, 0.8f, 0.8f, 0.5f}, true},
      {"scrollbox.thumbStyle", "hover", {0.8f, 0.8f, 0.8f, 0.75f}, false},
      {"scrollbox.thumbStyle", "active", {0.8f, 0.8f, 0.8f, 1.0f}, false},
  };
  for (const Row& row : kRows) {
    Element style = getStyle(row.name, row.state);
    // Variant rows set just the fill; the corner radius is written to the base styles alone.
    style.setProp(kProp<"fillColor">, Any(row.fill));
    if (row.rounded) {
      style.setProp(kProp<"borderRadius">, Any(4.0f));
    }
  }
  Element scrollbox = getStyle("scrollbox");
  for (const char* name : {"scrollbox.trackStyle", "scrollbox.thumbStyle"}) {
    // The same text serves twice: as the property's id on the "scrollbox" style and, as the value,
    // as the name of the style to use.
    scrollbox.setProp(static_cast<PropId>(detail::textId(name)), Any(std::string(name)));
  }
}

}  // namespace fyrne::gui
