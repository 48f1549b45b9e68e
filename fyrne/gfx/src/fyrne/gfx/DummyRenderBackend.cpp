/*
 * Makes a new context on each call and never looks at the window argument, so a null window works
 * too.
 */
#include "fyrne/gfx/DummyRenderBackend.h"

#include "fyrne/gfx/DummyRenderContext.h"

namespace fyrne::gfx {

Result<std::unique_ptr<RenderContext>> DummyRenderBackend::createRenderContext(SDL_Window*) {
  return std::unique_ptr<RenderContext>(std::make_unique<DummyRenderContext>());
}

std::shared_ptr<RenderBackend> createDummyRenderBackend() { return std::make_shared<DummyRenderBackend>(); }

}  // namespace fyrne::gfx
