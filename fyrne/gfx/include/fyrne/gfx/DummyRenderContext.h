/*
 * Accepts a whole frame of drawing calls and drops them: setters discard their arguments and
 * getters answer constants, so nothing that is set can be read back. No state or layer stack
 * stands behind the push and pop calls, so they need not balance, and the frame calls work in any
 * order. The one member is the back end that backend() hands out.
 */
#pragma once

#include "fyrne/gfx/DummyRenderBackend.h"
#include "fyrne/gfx/RenderContext.h"

namespace fyrne::gfx {

// The drawing context of the no-op back end: draws succeed without effect and queries answer
// zero. It carries a no-op back end of its own, which backend() returns.
class DummyRenderContext : public RenderContext {
public:
  DummyRenderContext();
  ~DummyRenderContext() override;

  void release() override {}
  // Refers to a member, so the reference must not outlive this context.
  RenderBackend& backend() const override { return m_backend; }
  bool isValid() const override { return true; }
  // Stays zero, as pixelSize() does even after setPixelSize(); code that divides by a width or
  // height has to allow for that.
  Vector2<float> logicalSize() const override { return {}; }
  Vector2<int> pixelSize() const override { return {}; }
  void setPixelSize(Vector2<int>) override {}
  void setContentScale(float) override {}
  void beginFrame() override {}
  void endFrame() override {}
  Result<Nothing> renderFrame() override { return {}; }
  // One rather than zero, so conversions between logical units and pixels can divide by it;
  // setContentScale(2) leaves it at 1.
  float contentScale() const override { return 1.0F; }
  FrameStats frameStats() const override { return {}; }
  double frameTime() const override { return 0; }
  void setClearColor(Color4<float>) override {}
  void setBlendMode(std::uint32_t) override {}
  void setColor(Color4<float>) override {}
  // Opaque black, the default of a float Color4, whatever setColor() was given.
  Color4<float> color() const override { return {0, 0, 0, 1}; }
  void setViewport(Rect<float>) override {}
  Rect<float> viewport() const override { return {}; }
  void resetViewport() override {}
  void pushState() override {}
  void popState() override {}
  void resetState() override {}
  void setClipRect(Rect<float>) override {}
  // Reports no clip even right after setClipRect(), which differs from an empty clip rectangle.
  std::optional<Rect<float>> clipRect() const override { return std::nullopt; }
  void resetClipRect() override {}
  void clear() override {}
  Result<Nothing> drawGlyphMesh(const GlyphMeshRef&, TextureRef) override { return {}; }
  Result<Nothing> drawMesh3D(const Mesh3DRef&, const Matrix4&, std::uint32_t, TextureRef) override { return {}; }
  Result<Nothing> drawMesh(const Mesh2DRef&, TextureRef) override { return {}; }
  Result<Nothing> drawFilteredMesh(const Mesh2DRef&, TextureRef, std::uint32_t) override { return {}; }
  Result<Nothing> drawMeshCulled(const Mesh2DRef&, TextureRef, const MeshBounds&) override { return {}; }
  Result<Nothing> setStencilClip(const Mesh2DRef&, bool) override { return {}; }
  Result<Nothing> pushStencilClip(const Mesh2DRef&, bool) override { return {}; }
  void clearStencilClip() override {}
  void setFont(FontRef) override {}
  FontRef font() const override { return {}; }
  void setFontSize(float) override {}
  float fontSize() const override { return 0; }
  detail::FontMetrics fontMetrics() override { return {}; }
  Rect<float> measureText(std::string_view) override { return {}; }
  void setTextOptions(HorizontalAlign, std::uint8_t) override {}
  Rect<float> drawText(std::string_view) override { return {}; }
  Rect<float> drawTextWrapped(std::string_view, TextWrap, float) override { return {}; }
  void setProjection(const Matrix4&) override {}
  void setTransform(const Matrix4&) override {}
  // The zero matrix, like currentTransform.
  Matrix4 transform(const Matrix4&) override { return {}; }
  // Zero, not identity: it has no inverse, and it does not return what setTransform() was given.
  Matrix4 currentTransform() const override { return {}; }
  LayerRef currentLayer() const override { return {}; }
  LayerRef baseLayer() const override { return {}; }
  // Pushing, popping and setting all give the same default layer, so a pop without a push succeeds
  // too.
  Result<LayerRef> pushLayer() override { return LayerRef{}; }
  Result<LayerRef> popLayer() override { return LayerRef{}; }
  Result<LayerRef> setLayer(LayerRef, bool) override { return LayerRef{}; }
  Result<TextureRef> layerTexture(LayerRef) override { return TextureRef{0}; }
  // The value is destroyed on return.
  Result<Nothing> setFilterParams(std::uint32_t, Any) override { return {}; }
  PixelRect drawnBounds() const override { return {}; }
  void setDrawnBounds(const PixelRect&) override {}
  void setFrameDamage(const DamageRegion&) override {}

private:
  // Mutable because backend() is const but returns a non-const reference.
  mutable DummyRenderBackend m_backend;
};

}  // namespace fyrne::gfx
