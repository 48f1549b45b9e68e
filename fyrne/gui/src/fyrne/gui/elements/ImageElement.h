#pragma once

#include <fyrne/AsyncHandle.h>
#include <fyrne/ResourceHandle.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/TextureRef.h>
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

// The image element's state, made empty on first use: the texture shown and its pixel size
// (0 by 0 while none is shown), the resource of "path" that keeps the loaded texture in use,
// and the pending load of that path.
struct ImageRendererState {
  gfx::TextureRef texture;
  gfx::Vector2<float> textureSize;
  ResourceHandle resource;
  std::optional<AsyncHandle<ResourceHandle>> loadHandle;
  // The texture came through the "texture" prop; such textures belong to whoever made them.
  bool textureFromProp = false;
  // The prop's texture has array layers: drawn from layer 0 through the layered draw.
  bool layered = false;
};

// The element kind of the tag "img": a picture from its "path" or its "texture" prop.
struct ImageElement {
  // Bits of Tags::RendererStateInvalidated the image reacts to.
  static constexpr std::uint32_t kPathChanged = 1u;
  static constexpr std::uint32_t kTextureChanged = 2u;

  // The set-up of "img": no child slot, the image renderer and a layouter with the image
  // measure. An invalid prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The renderer: create connects the two prop handlers, destroy cancels the pending load,
  // updateState and draw update the state and draw.
  static ElementPrototype::Renderer imageRenderer();

  // The content size: the texture's size under the constraints, rounded half away from zero.
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);

  // Renderer updateState: takes up the changes `flags` names (a path change wins over a texture
  // change in the same update). Renderer draw: draws the shown texture fitted into the box.
  static void updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context);
};

}  // namespace fyrne::gui
