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
// since the last update, word 4 its size-dependent state. The render context is the DOM's.
using RendererInit = void (*)(const ElementPrototype& prototype, gfx::RenderContext* context);
using RendererRelease = void (*)(Element element, gfx::RenderContext* context);
using RendererUpdateState = void (*)(Element element, std::uint32_t flags, gfx::RenderContext* context,
                                     ResourceManager* resources);
using RendererResize = void (*)(Element element, gfx::Vector2<float> size, gfx::RenderContext* context);

// The words' places in ElementPrototype::Renderer::words.
inline constexpr std::size_t kRendererInitWord = 0;
inline constexpr std::size_t kRendererReleaseWord = 1;
inline constexpr std::size_t kRendererUpdateStateWord = 2;
inline constexpr std::size_t kRendererResizeWord = 3;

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
