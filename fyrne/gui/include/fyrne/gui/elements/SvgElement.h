#pragma once

#include <fyrne/AsyncHandle.h>
#include <fyrne/ResourceHandle.h>
#include <fyrne/Result.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Mesh.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fyrne {
class ResourceManager;
class TypeDb;
}  // namespace fyrne
namespace fyrne::gfx {
class RenderBackend;
class RenderContext;
class TvgCanvas;
}  // namespace fyrne::gfx

namespace fyrne::gui {

// A parsed SVG file on its resource entity, shared by every element that shows the file.
struct SharedSvgCanvas {
  std::shared_ptr<gfx::TvgCanvas> canvas;
  // The picture's size rounded up to whole points.
  gfx::Vector2<float> size;
};

// An svg element's state: the picture's source, its natural size, the raster drawn and the
// placement props.
struct SvgState {
  SvgState() = default;
  SvgState(const SvgState&) = delete;
  SvgState& operator=(const SvgState&) = delete;
  // Destroys the element's own canvas texture: the DOM's teardown runs no release word.
  ~SvgState();

  // Drops the picture and every resource; destroys the own canvas texture.
  void release();

  ResourceHandle resource;
  std::optional<AsyncHandle<ResourceHandle>> loadHandle;
  gfx::Vector2<float> naturalSize;
  ResourceHandle textureResource;
  // Only for markup given through "text".
  std::shared_ptr<gfx::TvgCanvas> canvas;
  gfx::TextureRef canvasTexture;
  // The back end that holds canvasTexture.
  std::weak_ptr<gfx::RenderBackend> backend;
  gfx::Vector2<float> rasterSize;
  gfx::TextureRef texture;
  ObjectFit fit = ObjectFit::kFill;
  Length positionX{0.0f, Length::Unit::kPoints};
  Length positionY{0.0f, Length::Unit::kPoints};
  gfx::Color4<float> color{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<gfx::Mesh2D::VertexType, 4> quad{{{{}, {0, 0}, {255, 255, 255, 255}},
                                               {{}, {1, 0}, {255, 255, 255, 255}},
                                               {{}, {1, 1}, {255, 255, 255, 255}},
                                               {{}, {0, 1}, {255, 255, 255, 255}}}};
};

// The element kind of the tag "svg": a vector picture from its "path" (an SVG file, parsed once
// and rastered once per pixel size for all elements) or its "text" (markup of its own).
struct SvgElement {
  // Bits of Tags::RendererStateInvalidated the element reacts to.
  static constexpr std::uint32_t kSourceChanged = 1u;
  static constexpr std::uint32_t kFitChanged = 2u;

  // The set-up of "svg": no child slot, the SVG renderer and the picture measure.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Registers SharedSvgCanvas as an anonymous type (with the GUI's handle types, at the GUI
  // module's bind step, before the type database freezes).
  static void registerTypes(TypeDb& db);

  static ElementPrototype::Renderer svgRenderer();

  // The document markup given through "text" becomes: used as it is when it begins with "<svg",
  // else wrapped in an svg root whose viewBox attribute is `viewBox`, escaped.
  static std::string wrapMarkup(std::string_view markup, std::string_view viewBox);

  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);
  static void update(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context);
};

}  // namespace fyrne::gui
