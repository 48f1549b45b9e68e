#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui::detail {

// The meaning the DOM gives the first two words of an ElementPrototype::Renderer (either may
// be empty): word 1 runs when the Renderer is emplaced on an element, word 2 when it is
// removed, as when the element is destroyed. The render context is the window's, null while
// the window has none.
using RendererInit = void (*)(const ElementPrototype& prototype, gfx::RenderContext* context);
using RendererRelease = void (*)(Element element, gfx::RenderContext* context);

// A callback stored as a Renderer word, and read back.
template <typename Function>
const void* rendererWord(Function function) noexcept {
  return reinterpret_cast<const void*>(function);
}
template <typename Function>
Function rendererCallback(const void* word) noexcept {
  return reinterpret_cast<Function>(const_cast<void*>(word));
}

// Connects the calls of words 1 and 2 to the registry's Renderer components.
void connectRendererWords(GuiRegistry& registry);

}  // namespace fyrne::gui::detail
