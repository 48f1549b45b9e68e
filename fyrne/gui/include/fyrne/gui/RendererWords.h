#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>

#include <cstddef>
#include <cstdint>

namespace fyrne {
class ResourceManager;
}

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui::detail {

// The meaning the DOM gives the words of an ElementPrototype::Renderer (any may be empty):
// word 1 runs when the Renderer is emplaced on an element, word 2 when it is removed, as when
// the element is destroyed; word 3 refreshes the renderer's state with the changes marked
// since the last update, word 4 its size-dependent state. The render pass calls word 5 to draw
// the element (its size and the visible part of its box, in its own coordinates), word 6 in
// place of the box clip of a clipping element's children, and hit testing word 7 for a point
// in the element's coordinates. The render context is the DOM's. Word 8 hears of each change of a
// prop of the element (a write that changed its value, or its removal): a renderer that follows a
// few props reads them there, with no prop handlers on each element.
using RendererInit = void (*)(const ElementPrototype& prototype, gfx::RenderContext* context);
using RendererRelease = void (*)(Element element, gfx::RenderContext* context);
using RendererUpdateState = void (*)(Element element, std::uint32_t flags, gfx::RenderContext* context,
                                     ResourceManager* resources);
using RendererResize = void (*)(Element element, gfx::Vector2<float> size, gfx::RenderContext* context);
using RendererDraw = void (*)(Element element, gfx::Vector2<float> size, gfx::Rect<float> clip,
                              gfx::RenderContext* context);
using RendererClipChildren = void (*)(Element element, gfx::RenderContext* context);
using RendererHitTest = bool (*)(Element element, gfx::Vector2<float> point);
using RendererPropChanged = void (*)(Element element, PropId id);

// The words' places in ElementPrototype::Renderer::words.
inline constexpr std::size_t kRendererInitWord = 0;
inline constexpr std::size_t kRendererReleaseWord = 1;
inline constexpr std::size_t kRendererUpdateStateWord = 2;
inline constexpr std::size_t kRendererResizeWord = 3;
inline constexpr std::size_t kRendererDrawWord = 4;
inline constexpr std::size_t kRendererClipChildrenWord = 5;
inline constexpr std::size_t kRendererHitTestWord = 6;
inline constexpr std::size_t kRendererPropChangedWord = 7;

// A callback stored as a Renderer word, and read back.
template <typename Function>
const void* rendererWord(Function function) noexcept {
  return reinterpret_cast<const void*>(function);
}
template <typename Function>
Function rendererCallback(const void* word) noexcept {
  return reinterpret_cast<Function>(const_cast<void*>(word));
}

// Connects the calls of words 1 and 2 to the registry's Renderer components; the render
// context is the registry's context value `gfx::RenderContext*` (null without one).
void connectRendererWords(GuiRegistry& registry);

}  // namespace fyrne::gui::detail
