#include "fyrne/gfx/DummyRenderBackend.h"

#include "fyrne/gfx/RenderContext.h"

namespace fyrne::gfx {

Result<std::unique_ptr<RenderContext>> DummyRenderBackend::createRenderContext(SDL_Window*) {
  // The no-op drawing context comes with the render contexts; until then there is none.
  return Error("Not supported");
}

Result<Nothing> DummyRenderBackend::readTexture(TextureRef, Image& destination) {
  destination = Image();
  return {};
}

std::shared_ptr<RenderBackend> createDummyRenderBackend() { return std::make_shared<DummyRenderBackend>(); }

}  // namespace fyrne::gfx
