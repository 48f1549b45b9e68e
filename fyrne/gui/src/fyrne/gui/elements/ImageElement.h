#pragma once

#include <fyrne/Any.h>
#include <fyrne/AsyncHandle.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne {
class ResourceManager;
}
namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// The image element's state, made empty on first use: the texture shown and its pixel size
// (0 by 0 while none is shown), and the pending load of the picture of "path".
struct ImageRendererState {
  gfx::TextureRef texture;
  gfx::Vector2<float> textureSize;
  AsyncHandle<Any> loadHandle;
};

// The element kind of the tag "img": a picture from its "path" or its "texture" prop.
struct ImageElement {
  // Bits of Tags::RendererStateInvalidated the image reacts to.
  static constexpr std::uint32_t kPathChanged = 1u << 1;
  static constexpr std::uint32_t kTextureChanged = 1u << 2;

  // The set-up of "img": no child slot, the image renderer and a layouter with the image
  // measure. An invalid prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The renderer's words: 1 connects the two prop handlers, 2 cancels the pending load, 3 and
  // 5 update the state and draw.
  static ElementPrototype::Renderer imageRenderer();

  // The content size: the texture's size under the constraints, rounded half away from zero.
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);

  // Renderer word 3: takes up the changes `flags` names. Word 5: draws the shown texture.
  static void updateState(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void draw(Element element, gfx::RenderContext* context);
};

}  // namespace fyrne::gui
