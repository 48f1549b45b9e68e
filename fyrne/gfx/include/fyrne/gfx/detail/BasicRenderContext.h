#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "fyrne/gfx/DrawOp.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/detail/FrameState.h"
#include "fyrne/gfx/detail/RenderState.h"
#include "fyrne/gfx/sdl/SDLMeshBuffer.h"
#include "fyrne/gfx/sdl/SDLRenderTarget.h"
#include "fyrne/platform/Mutex.h"

struct SDL_Window;

namespace fyrne::gfx {
class TextLayout;
}

namespace fyrne::gfx::detail {

// The recording half of a window's render context: the drawing state and its stack, the
// frame's operation list, the mesh buffers the draws copy into, the layer targets and the
// scratch text layout. Recording calls come from one thread; beginFrame holds the frame lock
// while it clears the lists, and endFrame publishes the frame through the frame-ready flag,
// which rendering takes over under the same lock.
template <typename Backend>
class BasicRenderContext : public RenderContext {
public:
  static constexpr std::uint32_t kMeshBufferInitialSize = 262144;
  static constexpr std::uint32_t kMeshBufferMaxSize = 134217728;
  using MeshBuffer2D = SDLMeshBuffer<Mesh2DRef, kMeshBufferInitialSize, kMeshBufferMaxSize>;
  using MeshBufferGlyph = SDLMeshBuffer<GlyphMeshRef, kMeshBufferInitialSize, kMeshBufferMaxSize>;
  using MeshBuffer3D = SDLMeshBuffer<Mesh3DRef, kMeshBufferInitialSize, kMeshBufferMaxSize>;

  explicit BasicRenderContext(std::shared_ptr<Backend> backend);
  ~BasicRenderContext() override;

  RenderBackend& backend() const override;
  bool isValid() const override { return m_initialized; }
  Vector2<float> logicalSize() const override { return m_frameState.logicalSize; }
  Vector2<int> pixelSize() const override { return m_frameState.pixelSize; }
  void setPixelSize(Vector2<int> size) override;
  void setContentScale(float scale) override;
  void endFrame() override;
  float contentScale() const override { return m_frameState.contentScale; }
  FrameStats frameStats() const override { return m_frameStats; }
  double frameTime() const override { return m_frameStats.frameTime; }
  void setClearColor(Color4<float> color) override { m_frameState.clearColor = color; }
  void setBlendMode(std::uint32_t mode) override { m_state.blendMode = mode; }
  void setColor(Color4<float> color) override { m_state.color = color; }
  Color4<float> color() const override { return m_state.color; }
  void setViewport(Rect<float> rect) override;
  Rect<float> viewport() const override;
  void resetViewport() override;
  void pushState() override;
  void popState() override;
  void resetState() override;
  void setClipRect(Rect<float> rect) override;
  std::optional<Rect<float>> clipRect() const override;
  void resetClipRect() override;
  void clear() override;
  Result<Nothing> drawGlyphMesh(const GlyphMeshRef& mesh, TextureRef texture) override;
  Result<Nothing> drawMesh3D(const Mesh3DRef& mesh, const Matrix4& matrix, std::uint32_t filterId,
                             TextureRef texture) override;
  Result<Nothing> drawMesh(const Mesh2DRef& mesh, TextureRef texture) override;
  Result<Nothing> drawFilteredMesh(const Mesh2DRef& mesh, TextureRef texture, std::uint32_t filterId) override;
  Result<Nothing> drawMeshCulled(const Mesh2DRef& mesh, TextureRef texture, const MeshBounds& bounds) override;
  Result<Nothing> setStencilClip(const Mesh2DRef& mesh, bool invert) override;
  Result<Nothing> pushStencilClip(const Mesh2DRef& mesh, bool invert) override;
  void clearStencilClip() override;
  void setFont(FontRef font) override { m_state.font = font; }
  FontRef font() const override { return m_state.font; }
  void setFontSize(float size) override { m_state.fontSize = size; }
  float fontSize() const override { return m_state.fontSize; }
  FontMetrics fontMetrics() override;
  Rect<float> measureText(std::string_view text) override;
  void setTextOptions(HorizontalAlign align, std::uint8_t anchor) override;
  Rect<float> drawText(std::string_view text) override;
  Rect<float> drawTextWrapped(std::string_view text, TextWrap wrap, float width) override;
  void setProjection(const Matrix4& projection) override { m_frameState.projection = projection; }
  void setTransform(const Matrix4& transform) override { m_state.transform = transform; }
  Matrix4 transform(const Matrix4& m) override;
  Matrix4 currentTransform() const override { return m_state.transform; }
  LayerRef currentLayer() const override { return {m_frameState.activeLayer}; }
  LayerRef baseLayer() const override { return {1}; }
  Result<LayerRef> pushLayer() override;
  Result<LayerRef> popLayer() override;
  Result<LayerRef> setLayer(LayerRef layer, bool clear) override;
  Result<TextureRef> layerTexture(LayerRef layer) override;
  Result<Nothing> setFilterParams(std::uint32_t filterId, Any params) override;
  PixelRect drawnBounds() const override { return m_drawnBounds; }
  void setDrawnBounds(const PixelRect& bounds) override { m_drawnBounds = bounds; }
  void setFrameDamage(const DamageRegion& damage) override;

  // What recording produced, for inspection: the operations of the frame being recorded (after
  // endFrame: of the published frame until rendering takes it over), the frame values, the
  // drawing state and the depth of the state stack.
  const std::vector<DrawOp>& drawOps() const noexcept { return m_drawOps; }
  const FrameState& frameState() const noexcept { return m_frameState; }
  const RenderState& renderState() const noexcept { return m_state; }
  std::size_t stateStackDepth() const noexcept { return m_stateStack.size(); }
  bool inFrame() const noexcept { return m_inFrame; }
  const SDLRenderTarget& layerTarget(LayerRef layer) const;
  const SDLRenderTarget& scratchTarget() const noexcept { return m_scratchTarget; }
  const MeshBuffer2D& meshBuffer2D() const noexcept { return m_meshBuffer2D; }
  const MeshBufferGlyph& meshBufferGlyph() const noexcept { return m_meshBufferGlyph; }
  const MeshBuffer3D& meshBuffer3D() const noexcept { return m_meshBuffer3D; }
  // Where the full-screen quad lies in the 2D mesh buffer.
  BufferRange quadRange() const noexcept { return m_quadRange; }

protected:
  // The projection of a logical W x H area: (0, 0) to clip-space (-1, 1), (W, H) to (1, -1).
  static Matrix4 projectionFor(Vector2<float> logicalSize);
  // The part of beginning a frame shared by the back ends, after the pixel size and the
  // projection are known.
  void beginRecording(const Matrix4& projection);
  // Destroys the eight layer targets; with releaseNow their records stay without GPU textures.
  void destroyLayerTargets(bool releaseNow);
  void updateLogicalSize();

  bool m_initialized = false;
  bool m_inFrame = false;
  Mutex m_frameMutex{LockRank::kRenderFrame, "BasicRenderContext::m_frameMutex"};
  std::atomic<std::int32_t> m_frameReady{0};
  std::shared_ptr<Backend> m_backend;
  FrameState m_frameState;
  RenderState m_state;
  std::vector<RenderState> m_stateStack;
  std::vector<DrawOp> m_drawOps;
  FrameState m_renderFrameState;
  std::vector<DrawOp> m_renderOps;
  SDL_Window* m_window = nullptr;
  Mesh2D m_quad;
  BufferRange m_quadRange;
  std::array<SDLRenderTarget, LayerRef::kCount> m_layerTargets;
  SDLRenderTarget m_scratchTarget;
  MeshBuffer2D m_meshBuffer2D;
  MeshBuffer3D m_meshBuffer3D;
  MeshBufferGlyph m_meshBufferGlyph;
  std::unique_ptr<TextLayout> m_textLayout;
  FrameStats m_frameStats;
  // The damage of the frames published since rendering last took one over (the whole target
  // for a frame published without damage).
  DamageRegion m_recordDamage;

private:
  // Appends an operation; returns its index.
  std::uint32_t record(DrawOp op);
  bool recording() const noexcept { return m_inFrame && !m_state.clipEmpty(); }
  Matrix4 mvp() const { return m_state.transform * m_frameState.projection; }
  // Records a stencil step over the full-screen quad (identity matrix) or a shape range, changing
  // only the pixels of `area`.
  std::uint32_t recordQuadStencil(ClipPipeline pipeline, const PixelRect& area);
  std::uint32_t recordShapeStencil(ClipPipeline pipeline, BufferRange range, const PixelRect& area);
  std::uint32_t recordStencil(DrawStencilOp op);
  void pushStencilEntry(std::uint32_t index);
  // Appends copies of the stencil draws the state's stack points to, in stack order, each within
  // `within` too.
  void replayStencil(const PixelRect& within = kAnyPixels);
  // The stencil of the active layer back to 0 where any step made it other.
  void zeroStencil();
  // After a change of render pass: the clip rectangle, the viewport and the stencil clip again.
  void reestablishClipState();
  // Records a scissor or viewport change, replacing one of the same kind recorded just before.
  template <typename Op>
  void recordReplacing(Op op);
  template <typename MeshRef, typename Buffer>
  Result<Nothing> drawInto(Buffer& buffer, MeshLayout layout, const MeshRef& mesh, const Matrix4& matrix,
                           std::uint32_t filterId, TextureRef texture);
  // The whole target, the viewport and the scissor, in target pixels.
  PixelRect targetPixels() const noexcept;
  PixelRect viewportPixels() const noexcept;
  PixelRect scissorPixels() const noexcept;
  // The target pixels a shape whose positions lie within `local` can cover through `matrix`
  // in the current viewport, a pixel wider on every side.
  PixelRect pixelsOf(const MeshBounds& local, const Matrix4& matrix) const noexcept;
  // What a draw can change, within the stencil clip's box; added to the drawn bounds within
  // the scissor.
  PixelRect noteDraw(const PixelRect& shape);
  // The stencil clip's box after a clip shape of these pixels is set (or pushed) as visible.
  void narrowStencilBounds(const PixelRect& visible) noexcept;

  PixelRect m_drawnBounds;
  bool m_damageGiven = false;
  // Where the stencil of the active layer may hold other than 0.
  PixelRect m_stencilDirty;

  // Sets the layout from the state; wrapping as given.
  void prepareTextLayout(std::string_view text, TextWrap wrap, float width);
  // The anchor's offset of laid-out bounds; anchor 1 rounded to the device-pixel grid.
  Vector2<float> anchorOffset(Rect<float> bounds);
};

}  // namespace fyrne::gfx::detail
