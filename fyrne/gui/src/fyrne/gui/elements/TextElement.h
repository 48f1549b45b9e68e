#pragma once

#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <optional>

namespace fyrne {
class ResourceManager;
}
namespace fyrne::gfx {
class RenderContext;
class TextLayout;
}  // namespace fyrne::gfx

namespace fyrne::gui {

// The element kind of the tag "text": one string laid out by a gfx::TextLayout (the element's
// state), aligned in its box, reporting in "textHasOverflow" whether it is wider than its box.
// With "text.maxLines" (1 or more) a text that would take more lines at its width shows its start
// up to the last of them, ending in "…"; its "text" stays whole.
struct TextElement {
  // Bits of Tags::RendererStateInvalidated: the text and its layout settings, and the colour.
  static constexpr std::uint32_t kLayoutChanged = 1u;
  static constexpr std::uint32_t kColorChanged = 2u;

  // Registers "text.maxLines" (an int, no default) with the tag.
  static void registerProps();

  // The set-up of "text": no child slot, the text renderer and the text layouter. An invalid
  // prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The renderer's create, updateState, resize and draw.
  static void attach(const ElementPrototype& prototype, gfx::RenderContext* context);
  static void updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void resize(Element element, gfx::Vector2<float> size, gfx::RenderContext* context);
  static void draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context);

  // The layout callbacks: the text's size (none when no element supplies "text"), the first
  // baseline (the font's ascender), the content bounds and the overflow check after a layout.
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);
  static float baseline(Element element, float width, float height);
  static gfx::Rect<float> contentBounds(Element element, gfx::Vector2<float> size);
  static void layoutChanged(Element element, std::uint32_t changes);

  // The typography props on a layout (wrap, font, size, features, weight, line height, overflow
  // and alignment); shared with the text editor. The text stays.
  static void applyTypography(const Element& element, gfx::TextLayout& layout, gfx::RenderContext& context);
  // "textColor", its registered default without a value, opaque white when not a colour.
  static gfx::Color4<float> textColor(const Element& element);
  // A colour of the layout: each channel times 255, truncated, keeping its low 8 bits.
  static gfx::Color4<unsigned char> layoutColor(gfx::Color4<float> color);

  // Whether the laid-out text is wider than a maximum width above 0, from the last layout.
  static bool hasOverflow(const gfx::TextLayout& layout);
};

}  // namespace fyrne::gui
