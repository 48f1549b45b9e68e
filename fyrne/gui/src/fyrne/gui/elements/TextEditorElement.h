#pragma once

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
}

namespace fyrne::gui {

// The element kind of the tag "textedit": an editable text. Its TextEditorState holds the
// editing model; the element applies its typography and colour props to it, writes the text and
// the selection back into props, raises ChangeEvent after the user's edits, asks the window to
// start or stop text input, hands copied text to the clipboard and draws a blinking caret.
struct TextEditorElement {
  // Bits of Tags::RendererStateInvalidated: the text and its layout settings, and the colours.
  static constexpr std::uint32_t kLayoutChanged = 1u;
  static constexpr std::uint32_t kColorChanged = 2u;
  // The character limit and the undo budget in bytes while the element has the focus.
  static constexpr int kMaxLength = 65536;
  static constexpr std::int32_t kHistoryBudget = 65536;

  // The set-up of "textedit": renderer, layouter, the props tabIndex and dragMode, the prop
  // handlers and the element's listeners. An invalid prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The renderer's create, updateState, resize and draw.
  static void attach(const ElementPrototype& prototype, gfx::RenderContext* context);
  static void updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void resize(Element element, gfx::Vector2<float> size, gfx::RenderContext* context);
  static void draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context);

  // The text's size with the caret's width added, and the first baseline (the font's ascender).
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);
  static float baseline(Element element, float width, float height);
};

}  // namespace fyrne::gui
