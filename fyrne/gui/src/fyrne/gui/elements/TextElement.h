#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <optional>

namespace fyrne {
class ResourceManager;
}
namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// The element kind of the tag "text": a text laid out in its box.
struct TextElement {
  // The set-up of "text": no child slot, the text renderer and the text layouter. An invalid
  // prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // Renderer words 1, 3, 4 and 5; they come with text on screen.
  static void init(const ElementPrototype& prototype, gfx::RenderContext* context);
  static void updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void resize(Element element, gfx::RenderContext* context);
  static void draw(Element element, gfx::RenderContext* context);

  // The layout functions; they come with text on screen.
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);
  static float baseline(Element element, float width, float height);
  static void layoutChildren(Element element, std::uint32_t changes);
};

}  // namespace fyrne::gui
