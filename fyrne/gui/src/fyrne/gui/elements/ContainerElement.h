#pragma once

#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/RoundedRectGeometry.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <array>
#include <cstdint>

namespace fyrne {
class ResourceManager;
}
namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// The painted background of an element (the name is spelt so): the rounded outline and its
// clip fan, the rounded-rectangle filter's parameters, and the backdrop blur. The geometry and
// the filter's shape follow the size, radii and widths at the first draw after they changed.
struct ContainerElementRenderererState {
  gfx::RoundedRectGeometry geometry;
  gfx::Vector2<float> size;
  bool geometryStale = false;
  gfx::RoundedRectFilterParams filterParams;
  std::uint32_t roundedRectFilter = 0;
  gfx::Vector2<float> blurSigma;
  // 0: no backdrop blur.
  std::uint32_t blurFilter = 0;
  int blurPasses = 1;
  gfx::Color4<float> fillColor{0, 0, 0, 0};
  gfx::Color4<float> borderColor{0, 0, 0, 0};
  std::array<float, 4> borderWidths{};  // left, top, right, bottom
  std::array<float, 4> cornerRadii{};   // top left, top right, bottom right, bottom left
};

// The element kind of the tag "container": a box with a painted background.
struct ContainerElement {
  // The set-up of "container": the background renderer on its prototype.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The renderer any element kind may install for a painted background: fill colour, border
  // of four widths and one colour, four rounded corners, a backdrop blur, and a clip of the
  // element's children along the rounded outline.
  static ElementPrototype::Renderer backgroundRenderer();

  // The renderer's updateState, resize, draw and clipChildren.
  static void update(Element element, std::uint32_t flags, gfx::RenderContext* context, ResourceManager* resources);
  static void resize(Element element, gfx::Vector2<float> size, gfx::RenderContext* context);
  static void draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible, gfx::RenderContext* context);
  static void drawClip(Element element, gfx::RenderContext* context);
};

}  // namespace fyrne::gui
