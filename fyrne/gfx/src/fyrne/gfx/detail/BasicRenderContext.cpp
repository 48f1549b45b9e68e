/*
 * Records a frame as a list of operations: between beginRecording and endFrame, drawing calls copy
 * meshes into buffers and append operations holding the matrix, colour and pixel box of the
 * moment. endFrame publishes the list through m_frameReady. Viewport, scissor and stencil clip
 * live in a stack of states, and popping a state or switching layer records what brings the
 * rendering back in line. The stencil clip is a list of indices of recorded operations, so that
 * its steps can be recorded again. PixelRect values are target pixels; the other rectangles are
 * logical units.
 */
#include "fyrne/gfx/detail/BasicRenderContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/detail/FontEntry.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

namespace fyrne::gfx::detail {

namespace {

// The steady clock does not jump when the system time is set, so differences between two readings
// are never negative.
long long steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// v rounded to the nearest multiple of 1 / scale; unchanged without a positive scale.
float snapToPixel(float v, float scale) { return scale > 0 ? std::round(v * scale) / scale : v; }

// The box of a mesh's x and y positions: minimum x, minimum y, maximum x, maximum y (inverted
// for a mesh without vertices).
template <typename MeshRef>
MeshBounds positionBounds(const MeshRef& mesh) noexcept {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  MeshBounds box{kInf, kInf, -kInf, -kInf};
  for (std::uint64_t i = 0; i < mesh.vertexCount; ++i) {
    const auto& p = mesh.vertices[i].position;
    // The order of the arguments matters: std::min and std::max return the first one when the
    // second is NaN, so a NaN position leaves the box unchanged.
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
  return box;
}

// A pixel edge as an int, kept far inside int's range.
int pixelEdge(double v) noexcept {
  // Converting a double outside int's range is undefined. Stopping at 2^30 also leaves room for
  // the extra pixel that pixelsOf adds afterwards.
  constexpr double kFar = 1 << 30;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

}  // namespace

template <typename Backend>
BasicRenderContext<Backend>::BasicRenderContext(std::shared_ptr<Backend> backend) : m_backend(std::move(backend)) {
  FYRNE_ASSERT(m_backend != nullptr);
  // Up to 32 nested states are pushed without reallocating.
  m_stateStack.reserve(32);
  for (std::uint32_t i = 0; i < LayerRef::kCount; ++i) {
    // Layer ids count from 1 and the array from 0, so each target's pool id equals its layer id.
    m_layerTargets[i].setPoolId(i + 1);
  }
  m_textLayout = std::make_unique<TextLayout>(this);
}

// Defined here because destroying the unique_ptr needs the complete TextLayout type, which this
// file includes.
template <typename Backend>
BasicRenderContext<Backend>::~BasicRenderContext() = default;

template <typename Backend>
RenderBackend& BasicRenderContext<Backend>::backend() const {
  return *m_backend;
}

// Divides the pixel size by the content scale: 1920 x 1080 at 1.5 gives 1280 x 720. A scale that
// is not positive leaves the pixels as they are, which also avoids a division by zero. Both
// setters below call it, so the logical size follows either value.
template <typename Backend>
void BasicRenderContext<Backend>::updateLogicalSize() {
  const Vector2<float> pixels{static_cast<float>(m_frameState.pixelSize.x),
                              static_cast<float>(m_frameState.pixelSize.y)};
  const float scale = m_frameState.contentScale;
  m_frameState.logicalSize = scale > 0 ? Vector2<float>{pixels.x / scale, pixels.y / scale} : pixels;
}

template <typename Backend>
void BasicRenderContext<Backend>::setPixelSize(Vector2<int> size) {
  m_frameState.pixelSize = size;
  updateLogicalSize();
}

template <typename Backend>
void BasicRenderContext<Backend>::setContentScale(float scale) {
  m_frameState.contentScale = scale;
  updateLogicalSize();
}

// Maps logical coordinates with y downwards to clip space with y upwards. For 800 x 600, (0, 0)
// goes to (-1, 1), (400, 300) to (0, 0) and (800, 600) to (1, -1). Neither side may be 0, since
// both are divisors.
template <typename Backend>
Matrix4 BasicRenderContext<Backend>::projectionFor(Vector2<float> logicalSize) {
  return Matrix4{{2 / logicalSize.x, 0, 0, 0, 0, -2 / logicalSize.y, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}};
}

template <typename Backend>
void BasicRenderContext<Backend>::beginRecording(const Matrix4& projection) {
  if (m_inFrame || !m_initialized) {
    return;
  }
  {
    std::lock_guard guard(m_frameMutex);
    m_inFrame = true;
    if (m_frameReady.load() != 0) {
      // The frame published last was never rendered: its meshes go with its list, and its
      // damage stays for the frame that replaces it.
      m_meshBuffer2D.rewind();
      m_meshBufferGlyph.rewind();
      m_meshBuffer3D.rewind();
    }
    // Withdrawn before the list is emptied, so the flag does not announce a list that is still
    // being built.
    m_frameReady.store(0);
    m_drawOps.clear();
    m_stateStack.clear();
    // Stencil entries index the list just emptied: they go whether or not the reset below can
    // record the clearing (the new pass starts with the stencil at 0 anyway).
    m_state.stencilCount = 0;
    m_state.stencilBounds = kAnyPixels;
    m_stencilDirty = {};
    // Runs with m_inFrame set and the list empty, so the resets of a scissor or viewport left over
    // from the last frame become the first operations of this one.
    resetState();
    m_frameState.layerUsage.fill(false);
    m_frameState.layerDepth.fill(false);
    m_frameState.requireScratchLayer = false;
    // The first layer, id 1, is in use from the start; the others are marked when setLayer reaches
    // them.
    m_frameState.layerUsage[0] = true;
    m_frameState.projection = projection;
    m_frameState.activeLayer = 1;
    m_layerTargets[0].reserveTextureRef(*m_backend, m_frameState.pixelSize);
  }
  const long long now = steadyNanoseconds();
  // Measured in seconds from one beginning to the next, unlike recordTime, which runs from
  // beginning to end. The first frame has no predecessor and gets 0.
  m_frameStats.frameTime =
      m_frameStats.frameCounter > 0 ? static_cast<double>(now - m_frameStats.frameBeginTime) / 1e9 : 0.0;
  m_frameStats.frameBeginTime = now;
  ++m_frameStats.frameCounter;
  m_drawnBounds = {};
  m_damageGiven = false;
  // Needs m_inFrame, and takes the place of the viewport reset that resetState may just have
  // recorded.
  setViewport({{0, 0}, m_frameState.logicalSize});
}

// Several calls in one frame add up. Even an empty region counts as given, and then endFrame does
// not mark the whole target.
template <typename Backend>
void BasicRenderContext<Backend>::setFrameDamage(const DamageRegion& damage) {
  if (m_inFrame) {
    m_recordDamage.add(damage);
    m_damageGiven = true;
  }
}

template <typename Backend>
void BasicRenderContext<Backend>::endFrame() {
  if (!m_inFrame || !m_initialized) {
    return;
  }
  m_inFrame = false;
  // A frame that said nothing about its damage counts as changed everywhere. This has to be added
  // before the frame is published.
  if (!m_damageGiven) {
    m_recordDamage.addWhole();
  }
  m_frameReady.store(1);
  m_frameStats.frameEndTime = steadyNanoseconds();
  m_frameStats.recordTime = static_cast<double>(m_frameStats.frameEndTime - m_frameStats.frameBeginTime) / 1e9;
  m_frameStats.drawOpCount = static_cast<std::uint32_t>(m_drawOps.size());
  m_frameStats.vertexBytes2D = m_meshBuffer2D.vertexOffset();
  m_frameStats.vertexBytes3D = m_meshBuffer3D.vertexOffset();
  m_frameStats.vertexBytesGlyph = m_meshBufferGlyph.vertexOffset();
  m_frameStats.vertexCapacity2D = m_meshBuffer2D.vertexCapacity();
  m_frameStats.vertexCapacity3D = m_meshBuffer3D.vertexCapacity();
  m_frameStats.vertexCapacityGlyph = m_meshBufferGlyph.vertexCapacity();
}

template <typename Backend>
void BasicRenderContext<Backend>::destroyLayerTargets(bool releaseNow) {
  for (SDLRenderTarget& target : m_layerTargets) {
    target.destroy(releaseNow);
  }
}

// Returns the operation's index, which the stencil stack stores. It stays valid for the frame,
// because the list only grows apart from the exchange in recordReplacing.
template <typename Backend>
std::uint32_t BasicRenderContext<Backend>::record(DrawOp op) {
  m_drawOps.push_back(std::move(op));
  return static_cast<std::uint32_t>(m_drawOps.size() - 1);
}

template <typename Backend>
template <typename Op>
void BasicRenderContext<Backend>::recordReplacing(Op op) {
  // Consecutive changes leave one operation.
  if (!m_drawOps.empty() && std::holds_alternative<Op>(m_drawOps.back())) {
    // The popped operation has the type of the new one, a viewport or a scissor, so no stencil
    // step is removed and no stored index is disturbed.
    m_drawOps.pop_back();
  }
  record(std::move(op));
}

template <typename Backend>
void BasicRenderContext<Backend>::setViewport(Rect<float> rect) {
  // Outside a frame neither the list nor the state changes.
  if (!m_inFrame) {
    return;
  }
  recordReplacing(SetViewportOp{rect, true});
  m_state.viewport = rect;
  m_state.viewportSet = true;
}

template <typename Backend>
Rect<float> BasicRenderContext<Backend>::viewport() const {
  return m_state.viewportSet ? m_state.viewport : Rect<float>{{0, 0}, m_frameState.logicalSize};
}

template <typename Backend>
void BasicRenderContext<Backend>::resetViewport() {
  if (m_state.viewportSet && m_inFrame) {
    record(SetViewportOp{});
    m_state.viewportSet = false;
  }
}

template <typename Backend>
void BasicRenderContext<Backend>::setClipRect(Rect<float> rect) {
  if (!m_inFrame) {
    return;
  }
  recordReplacing(SetScissorOp{rect, true});
  m_state.clipRect = rect;
  m_state.clipRectSet = true;
}

template <typename Backend>
std::optional<Rect<float>> BasicRenderContext<Backend>::clipRect() const {
  return m_state.clipRectSet ? std::optional<Rect<float>>(m_state.clipRect) : std::nullopt;
}

template <typename Backend>
void BasicRenderContext<Backend>::resetClipRect() {
  if (m_state.clipRectSet && m_inFrame) {
    record(SetScissorOp{});
    m_state.clipRectSet = false;
  }
}

// Emptying stencilChanged makes the new level collect just the pixels whose stencil changes from
// here on; popState repairs exactly that area.
template <typename Backend>
void BasicRenderContext<Backend>::pushState() {
  m_stateStack.push_back(m_state);
  m_state.stencilChanged = {};
}

// Restores the saved state and records only what differs from the state being left. Scissor and
// viewport come before the stencil, because recordStencil cuts its steps to the viewport in force.
// Each call needs an earlier pushState.
template <typename Backend>
void BasicRenderContext<Backend>::popState() {
  // The state being left tells what the operations recorded so far have set up, so it is kept for
  // the comparisons.
  const RenderState kept = m_state;
  FYRNE_ASSERT(!m_stateStack.empty(), "!m_stateStack.empty()");
  m_state = m_stateStack.back();
  m_stateStack.pop_back();

  // Rect equality is exact and false for NaN, so unordered values count as a change.
  if (m_state.clipRectSet) {
    if (!kept.clipRectSet || !(kept.clipRect == m_state.clipRect)) {
      setClipRect(m_state.clipRect);
    }
  } else if (kept.clipRectSet && m_inFrame) {
    record(SetScissorOp{});
  }
  if (m_state.viewportSet) {
    if (!kept.viewportSet || !(kept.viewport == m_state.viewport)) {
      setViewport(m_state.viewport);
    }
  } else if (kept.viewportSet && m_inFrame) {
    record(SetViewportOp{});
  }

  // The stacks hold operation indices, so equal entries mean the very same recorded steps and the
  // stencil needs no repair.
  const bool sameStencil =
      kept.stencilCount == m_state.stencilCount &&
      std::equal(kept.stencilStack.begin(), kept.stencilStack.begin() + kept.stencilCount, m_state.stencilStack.begin());
  // Outside a frame the list is the published frame (or an old one): nothing is added to it.
  if (sameStencil || !m_inFrame) {
    // The enclosing level also has to know what the inner one touched, or its own pop would repair
    // too small an area.
    m_state.stencilChanged = unite(m_state.stencilChanged, kept.stencilChanged);
    return;
  }
  // What the popped state's steps changed is made again as the restored ones made it.
  const PixelRect changed = kept.stencilChanged;
  // Without a clip to restore, zeroing the changed pixels is enough.
  if (m_state.stencilCount == 0) {
    if (!changed.empty()) {
      recordQuadStencil(ClipPipeline::kStencilZero, changed);
    }
  } else {
    // The first restored entry sets its area to a fixed value and the later ones build on it, so
    // running them all again does not depend on what the popped state left.
    replayStencil(changed);
  }
  m_state.stencilChanged = unite(m_state.stencilChanged, changed);
}

// Returns the drawing state to its defaults and leaves the state stack alone. The empty font has
// index 0, which resolveFont turns into the back end's default, and anchor 2 places the text by
// its ascender, as anchorOffset shows.
template <typename Backend>
void BasicRenderContext<Backend>::resetState() {
  m_state.blendMode = 1;
  m_state.color = {1, 1, 1, 1};
  m_state.transform = Matrix4::identity();
  if (m_state.stencilCount > 0 && recording()) {
    zeroStencil();
    m_state.stencilCount = 0;
    m_state.stencilBounds = kAnyPixels;
  }
  if (m_state.clipRectSet && m_inFrame) {
    record(SetScissorOp{});
    m_state.clipRectSet = false;
  }
  if (m_state.viewportSet && m_inFrame) {
    record(SetViewportOp{});
    m_state.viewportSet = false;
  }
  m_state.font = {};
  m_state.fontSize = 12.0F;
  m_state.textAlign = 0;
  m_state.textAnchor = 2;
}

// Draws the shared quad over the viewport in the current colour. It is recorded like any other
// mesh, so the blend mode applies and noteDraw cuts its box to the stencil bounds.
template <typename Backend>
void BasicRenderContext<Backend>::clear() {
  if (!recording()) {
    return;
  }
  record(DrawMeshOp{MeshLayout::k2D, m_quadRange, Matrix4::identity(), m_state.color, m_state.blendMode, TextureRef{},
                    m_backend->mesh2dFilterId(), noteDraw(viewportPixels())});
}

template <typename Backend>
PixelRect BasicRenderContext<Backend>::targetPixels() const noexcept {
  return {0, 0, m_frameState.pixelSize.x, m_frameState.pixelSize.y};
}

// Rounds outwards so that partly covered pixels count: at scale 1.5, x 1 and width 3 span 1.5 to 6
// and give the pixels 1 to 6.
template <typename Backend>
PixelRect BasicRenderContext<Backend>::viewportPixels() const noexcept {
  const Rect<float> area = viewport();
  const double scale = m_frameState.contentScale;
  const PixelRect pixels{pixelEdge(std::floor(area.xy.x * scale)), pixelEdge(std::floor(area.xy.y * scale)),
                         pixelEdge(std::ceil((area.xy.x + area.wh.x) * scale)),
                         pixelEdge(std::ceil((area.xy.y + area.wh.y) * scale))};
  return intersect(pixels, targetPixels());
}

// As a scissor is rendered: scaled, truncated and cut to the target.
template <typename Backend>
PixelRect BasicRenderContext<Backend>::scissorPixels() const noexcept {
  const PixelRect target = targetPixels();
  if (!m_state.clipRectSet) {
    return target;
  }
  const float scale = m_frameState.contentScale;
  const Rect<float>& r = m_state.clipRect;
  // Position and size are truncated separately, so the far edge is not the truncated sum: at scale
  // 1.5, x 0.5 and width 1 become 0 and 1.
  const auto x = static_cast<int>(r.xy.x * scale);
  const auto y = static_cast<int>(r.xy.y * scale);
  const auto w = static_cast<int>(r.wh.x * scale);
  const auto h = static_cast<int>(r.wh.y * scale);
  const int left = std::clamp(x, 0, target.right);
  const int top = std::clamp(y, 0, target.bottom);
  // A negative size counts as 0. The far edge starts from the unclamped x, so x -10 with width 30
  // ends at 20: the part outside is cut off, not moved in. left serves as the lower bound and is
  // at most target.right, as std::clamp requires.
  return intersect({left, top, std::clamp(x + std::max(w, 0), left, target.right),
                    std::clamp(y + std::max(h, 0), top, target.bottom)},
                   target);
}

// Finds the pixels a flat mesh can touch by sending the corners of its box through the matrix and
// the viewport. The result may be too large but should not be too small, so a case that cannot be
// bounded gives the whole viewport. z is taken as 0, which is why drawInto does not use it for 3D
// meshes.
template <typename Backend>
PixelRect BasicRenderContext<Backend>::pixelsOf(const MeshBounds& local, const Matrix4& matrix) const noexcept {
  const PixelRect viewportArea = viewportPixels();
  if (!(local[0] <= local[2] && local[1] <= local[3])) {
    return viewportArea;  // no finite positions: anywhere
  }
  const Rect<float> area = viewport();
  const double scale = m_frameState.contentScale;
  const double vx = area.xy.x * scale;
  const double vy = area.xy.y * scale;
  const double vw = area.wh.x * scale;
  const double vh = area.wh.y * scale;
  const auto& e = matrix.elements;
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  // Four corners are enough: as long as w is positive at each of them, the box maps to the convex
  // shape they span.
  for (const auto& [x, y] : {std::pair{local[0], local[1]}, std::pair{local[2], local[1]}, std::pair{local[2], local[3]},
                             std::pair{local[0], local[3]}}) {
    // Row vectors: (x, y, 0, 1) times the matrix.
    const double cx = double{e[0]} * x + double{e[4]} * y + e[12];
    const double cy = double{e[1]} * x + double{e[5]} * y + e[13];
    const double cw = double{e[3]} * x + double{e[7]} * y + e[15];
    if (!(cw > 1e-6)) {
      return viewportArea;  // behind the eye: not bounded by its corners
    }
    // Clip x from -1 to 1 becomes vx to vx + vw, so 0 in a viewport 800 wide at 0 gives 400. y is
    // turned round, since pixel rows count downwards.
    const double px = vx + (cx / cw + 1) * 0.5 * vw;
    const double py = vy + (1 - cy / cw) * 0.5 * vh;
    minX = std::min(minX, px);
    minY = std::min(minY, py);
    maxX = std::max(maxX, px);
    maxY = std::max(maxY, py);
  }
  // If no corner gave a number, the bounds are still infinite the wrong way round and the
  // comparison fails.
  if (!(minX <= maxX && minY <= maxY)) {
    return viewportArea;
  }
  // A pixel more on every side: the rasteriser snaps vertices to its sub-pixel grid.
  const PixelRect covered{pixelEdge(std::floor(minX)) - 1, pixelEdge(std::floor(minY)) - 1,
                          pixelEdge(std::ceil(maxX)) + 1, pixelEdge(std::ceil(maxY)) + 1};
  return intersect(covered, viewportArea);
}

// Cuts a draw to the stencil bounds and adds it to the area drawn in this frame. The scissor
// narrows only that area and not the returned box, because it is recorded as an operation of its
// own.
template <typename Backend>
PixelRect BasicRenderContext<Backend>::noteDraw(const PixelRect& shape) {
  const PixelRect drawn = intersect(shape, m_state.stencilBounds);
  m_drawnBounds = unite(m_drawnBounds, intersect(drawn, scissorPixels()));
  return drawn;
}

template <typename Backend>
void BasicRenderContext<Backend>::narrowStencilBounds(const PixelRect& visible) noexcept {
  m_state.stencilBounds = intersect(m_state.stencilBounds, visible);
}

// The stencil helpers all record through here, which keeps two areas up to date: m_stencilDirty,
// where the stencil may differ from 0, and stencilChanged, what the current level has touched. A
// zeroing step adds nothing to the first but does count as a change.
template <typename Backend>
std::uint32_t BasicRenderContext<Backend>::recordStencil(DrawStencilOp op) {
  op.area = intersect(op.area, viewportPixels());
  if (op.pipeline != ClipPipeline::kStencilZero) {
    m_stencilDirty = unite(m_stencilDirty, op.area);
  }
  m_state.stencilChanged = unite(m_state.stencilChanged, op.area);
  return record(std::move(op));
}

// With the identity matrix the quad spans the viewport; the area limits the step to the pixels
// that need it.
template <typename Backend>
std::uint32_t BasicRenderContext<Backend>::recordQuadStencil(ClipPipeline pipeline, const PixelRect& area) {
  return recordStencil(DrawStencilOp{pipeline, m_quadRange, Matrix4::identity(), area});
}

template <typename Backend>
std::uint32_t BasicRenderContext<Backend>::recordShapeStencil(ClipPipeline pipeline, BufferRange range,
                                                              const PixelRect& area) {
  // The matrix of this moment goes into the operation, so a later replay puts the shape in the
  // same place even if the transform has changed since.
  return recordStencil(DrawStencilOp{pipeline, range, mvp(), area});
}

template <typename Backend>
void BasicRenderContext<Backend>::zeroStencil() {
  // Nothing is recorded when no step has written a value other than 0.
  if (!m_stencilDirty.empty()) {
    recordQuadStencil(ClipPipeline::kStencilZero, m_stencilDirty);
  }
  m_stencilDirty = {};
}

template <typename Backend>
void BasicRenderContext<Backend>::pushStencilEntry(std::uint32_t index) {
  // pushStencilClip checks the room beforehand, and setStencilClip starts from an empty stack and
  // adds at most two entries.
  FYRNE_ASSERT(m_state.stencilCount < RenderState::kStencilCapacity);
  m_state.stencilStack[m_state.stencilCount++] = index;
}

// Records the steps of the current clip again, cut to the given area. The stack keeps the indices
// of the original steps and not of these copies, whose areas may be smaller and would spoil a
// later replay.
template <typename Backend>
void BasicRenderContext<Backend>::replayStencil(const PixelRect& within) {
  for (std::uint32_t i = 0; i < m_state.stencilCount; ++i) {
    const std::uint32_t index = m_state.stencilStack[i];
    FYRNE_ASSERT(index < m_drawOps.size() && std::holds_alternative<DrawStencilOp>(m_drawOps[index]));
    // A copy and not a reference: recording appends to m_drawOps, which may move its elements.
    DrawStencilOp copy = std::get<DrawStencilOp>(m_drawOps[index]);
    copy.area = intersect(copy.area, within);
    recordStencil(std::move(copy));
  }
}

// Needed after a change of render pass, from a layer switch or a copy to the scratch layer. The
// stencil steps come last, so that they are rendered under the viewport they were recorded for.
template <typename Backend>
void BasicRenderContext<Backend>::reestablishClipState() {
  if (m_state.clipRectSet) {
    setClipRect(m_state.clipRect);
  }
  if (m_state.viewportSet) {
    setViewport(m_state.viewport);
  }
  // The new pass starts with the stencil at 0.
  m_stencilDirty = {};
  replayStencil();
}

// The common path of 2D, glyph and 3D draws. The mesh is copied into its buffer and the operation
// keeps only the range, so the caller's arrays are not needed afterwards. A full buffer returns
// its error before any operation is recorded.
template <typename Backend>
template <typename MeshRef, typename Buffer>
Result<Nothing> BasicRenderContext<Backend>::drawInto(Buffer& buffer, MeshLayout layout, const MeshRef& mesh,
                                                      const Matrix4& matrix, std::uint32_t filterId,
                                                      TextureRef texture) {
  if (!m_inFrame) {
    return Error("Not in frame");
  }
  // A draw that can show nothing succeeds without using buffer space.
  if (mesh.vertexCount == 0 || mesh.indexCount == 0 || m_state.clipEmpty()) {
    return {};
  }
  auto range = buffer.add(mesh);
  if (layout == MeshLayout::k3D) {
    m_frameState.layerDepth[m_frameState.activeLayer - 1] = true;
  }
  if (!range) {
    return range.error();
  }
  // pixelsOf ignores z, so a 3D mesh is taken to reach the whole viewport.
  const PixelRect shape = layout == MeshLayout::k3D ? viewportPixels() : pixelsOf(positionBounds(mesh), matrix);
  if (texture.value != 0) {
    // A draw must not sample the target it renders into: it samples a copy in the scratch layer.
    const auto own = layerTexture(currentLayer());
    if (own && *own == texture) {
      // The copy has to be in the list before the draw that samples it. It also interrupts the
      // pass, so the clip and viewport must be set up again before that draw is recorded.
      m_frameState.requireScratchLayer = true;
      m_scratchTarget.reserveTextureRef(*m_backend, m_frameState.pixelSize);
      texture = m_scratchTarget.getTexture();
      record(CopyToScratchOp{});
      reestablishClipState();
    }
  }
  record(DrawMeshOp{layout, *range, matrix, m_state.color, m_state.blendMode, texture, filterId, noteDraw(shape)});
  return {};
}

template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::drawGlyphMesh(const GlyphMeshRef& mesh, TextureRef texture) {
  return drawInto(m_meshBufferGlyph, MeshLayout::kGlyph, mesh, mvp(), m_backend->fontFilterId(), texture);
}

template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::drawMesh3D(const Mesh3DRef& mesh, const Matrix4& matrix,
                                                        std::uint32_t filterId, TextureRef texture) {
  // Filter 0 selects the back end's own 3D filter, whereas drawFilteredMesh rejects 0.
  return drawInto(m_meshBuffer3D, MeshLayout::k3D, mesh, matrix, filterId != 0 ? filterId : m_backend->mesh3dFilterId(),
                  texture);
}

template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::drawMesh(const Mesh2DRef& mesh, TextureRef texture) {
  return drawInto(m_meshBuffer2D, MeshLayout::k2D, mesh, mvp(), m_backend->mesh2dFilterId(), texture);
}

template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::drawFilteredMesh(const Mesh2DRef& mesh, TextureRef texture,
                                                              std::uint32_t filterId) {
  if (filterId == 0) {
    return Error("Invalid filter");
  }
  return drawInto(m_meshBuffer2D, MeshLayout::k2D, mesh, mvp(), filterId, texture);
}

// Skips a mesh whose box lies outside the view before it takes up buffer space, and reports
// success. The bounds have to enclose the mesh in its local coordinates, or visible parts are
// dropped.
template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::drawMeshCulled(const Mesh2DRef& mesh, TextureRef texture,
                                                            const MeshBounds& bounds) {
  // The corners in clip space, with only the 2D part of the matrix.
  const Matrix4 m = mvp();
  const auto& e = m.elements;
  const auto [left, top, right, bottom] = bounds;
  const Vector2<float> corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  float minX = 0;
  float minY = 0;
  float maxX = 0;
  float maxY = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const float x = e[0] * corners[i].x + e[4] * corners[i].y + e[12];
    const float y = e[1] * corners[i].x + e[5] * corners[i].y + e[13];
    minX = i == 0 ? x : std::min(minX, x);
    maxX = i == 0 ? x : std::max(maxX, x);
    minY = i == 0 ? y : std::min(minY, y);
    maxY = i == 0 ? y : std::max(maxY, y);
  }
  // The visible range is -1 to 1 on both axes, and a box that merely touches an edge is outside:
  // minX 1 is skipped, minX 0.9 is drawn.
  if (!(minX < 1 && maxX > -1 && minY < 1 && maxY > -1)) {
    return {};
  }
  return drawMesh(mesh, texture);
}

// Replaces the current clip with one shape. Stencil 0 means shown: normally a quad writes 1 over
// the shape's box and the shape then writes 0, while the inverted form writes 0 everywhere and 1
// inside the shape. An empty mesh therefore shows nothing, or everything when inverted.
template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::setStencilClip(const Mesh2DRef& mesh, bool invert) {
  if (!m_inFrame) {
    return Error("Not in frame");
  }
  if (m_state.clipEmpty()) {
    return {};
  }
  // The shape is copied before any step is recorded, so a full buffer leaves the clip as it was.
  std::optional<BufferRange> shape;
  if (mesh.indexCount > 0) {
    auto range = m_meshBuffer2D.add(mesh);
    if (!range) {
      return range.error();
    }
    shape = *range;
  }
  // Shown: everything but the shape, or only the shape. The draws under the clip keep within its
  // box, so the steps only need to be right there.
  const PixelRect shapePixels = shape ? pixelsOf(positionBounds(mesh), mvp()) : PixelRect{};
  const PixelRect shown = invert ? kAnyPixels : shapePixels;
  // The first step overwrites the stencil in the area that counts, so the earlier entries are no
  // longer needed for a replay.
  m_state.stencilCount = 0;
  pushStencilEntry(recordQuadStencil(invert ? ClipPipeline::kStencilZero : ClipPipeline::kStencilOne, shown));
  if (shape) {
    pushStencilEntry(
        recordShapeStencil(invert ? ClipPipeline::kStencilOne : ClipPipeline::kStencilZero, *shape, shapePixels));
  }
  // Assigned and not intersected, because this clip does not build on the one before.
  m_state.stencilBounds = shown;
  return {};
}

// Narrows the current clip by a shape, keeping 0 as shown. Normally the quad adds 1 and the shape
// takes 1 away: a shown pixel inside goes 0, 1, 0 and stays, one outside ends at 1 and is hidden,
// and one already hidden goes 1, 2, 1 and remains hidden. The inverted form only adds 1 inside the
// shape.
template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::pushStencilClip(const Mesh2DRef& mesh, bool invert) {
  if (!m_inFrame) {
    return Error("Not in frame");
  }
  if (m_state.clipEmpty()) {
    return {};
  }
  if (m_state.stencilCount == 0) {
    return setStencilClip(mesh, invert);
  }
  const bool hasShape = mesh.indexCount > 0;
  // The inverted form needs one entry with a shape and none without; the normal form needs two and
  // one. Checking before anything is recorded leaves the clip unchanged on error.
  const std::uint32_t needed = invert ? (hasShape ? 1U : 0U) : (hasShape ? 2U : 1U);
  if (m_state.stencilCount + needed > RenderState::kStencilCapacity) {
    return Error("Stencil clip stack exhausted");
  }
  const PixelRect before = m_state.stencilBounds;
  if (!hasShape) {
    // Nothing to cut out leaves an inverted clip as it is. Otherwise the intersection is empty:
    // the former area is set to 1 and the bounds become empty.
    if (!invert) {
      pushStencilEntry(recordQuadStencil(ClipPipeline::kStencilOne, before));
      m_state.stencilBounds = {};
    }
    return {};
  }
  auto range = m_meshBuffer2D.add(mesh);
  if (!range) {
    return range.error();
  }
  // Each step is needed only where the clip lets pixels through, before or after it.
  const PixelRect shapePixels = pixelsOf(positionBounds(mesh), mvp());
  if (invert) {
    // The bounds stay as they were, since a box cannot describe an area with a hole.
    pushStencilEntry(recordShapeStencil(ClipPipeline::kStencilIncrement, *range, intersect(before, shapePixels)));
  } else {
    // Narrowed before the two steps, so that both cover the same reduced area.
    narrowStencilBounds(shapePixels);
    pushStencilEntry(recordQuadStencil(ClipPipeline::kStencilIncrement, m_state.stencilBounds));
    pushStencilEntry(recordShapeStencil(ClipPipeline::kStencilDecrement, *range, m_state.stencilBounds));
  }
  return {};
}

// Drops all nested clips at once, not just the last; going back a single level takes pushState and
// popState.
template <typename Backend>
void BasicRenderContext<Backend>::clearStencilClip() {
  if (m_state.stencilCount > 0 && recording()) {
    zeroStencil();
    m_state.stencilCount = 0;
    m_state.stencilBounds = kAnyPixels;
  }
}

template <typename Backend>
FontMetrics BasicRenderContext<Backend>::fontMetrics() {
  // Held until the metrics are copied out, because entry and variation are plain pointers to font
  // data the back end owns.
  std::lock_guard guard(m_backend->lock());
  // A copy, because resolveFont replaces index 0 by the default font; the state itself keeps 0 and
  // so follows a later change of default.
  FontRef font = m_state.font;
  FontEntry* entry = m_backend->resolveFont(font);
  if (entry == nullptr) {
    return {};
  }
  FontVariationKey key;
  key.size = m_state.fontSize;
  key.scale = m_frameState.contentScale;
  key.namedInstance = font.namedInstance;
  const FontVariation* variation = entry->variation(key);
  return variation != nullptr ? variation->metrics() : FontMetrics{};
}

// One layout object serves all texts, so each use sets every property again and nothing is left
// from the text before. The new text replaces the whole range of the old one.
template <typename Backend>
void BasicRenderContext<Backend>::prepareTextLayout(std::string_view text, TextWrap wrap, float width) {
  TextLayout& layout = *m_textLayout;
  layout.setWrap(wrap);
  layout.setMaxWidth(width);
  layout.setFont(m_state.font);
  layout.setFontSize(m_state.fontSize);
  TextRange all{0, layout.text().size()};
  layout.replace(text, all);
  layout.setAlign(static_cast<HorizontalAlign>(m_state.textAlign));
}

template <typename Backend>
Vector2<float> BasicRenderContext<Backend>::anchorOffset(Rect<float> bounds) {
  switch (m_state.textAnchor) {
    case 1:
      // Half the height, rounded to whole pixels so that glyphs stay on the pixel grid: height 15
      // gives -8 at scale 1 and -7.5 at scale 2.
      return {0, snapToPixel(-bounds.wh.y / 2, m_frameState.contentScale)};
    case 2: {
      const FontVariation* variation = m_textLayout->fontVariation();
      // Moves the text up by the ascender, which puts the baseline of the first line at the given
      // y.
      return {0, variation != nullptr ? -variation->ascender() : 0.0F};
    }
    case 3:
      return {0, -bounds.wh.y};
    default:
      return {};
  }
}

// Works outside a frame too, as nothing is recorded. The box is relative to the text position and
// does not include the transform. The shared layout holds this text afterwards.
template <typename Backend>
Rect<float> BasicRenderContext<Backend>::measureText(std::string_view text) {
  TextLayout& layout = *m_textLayout;
  layout.setFont(m_state.font);
  layout.setFontSize(m_state.fontSize);
  TextRange all{0, layout.text().size()};
  layout.replace(text, all);
  layout.setWrap(TextWrap::kNone);
  layout.setAlign(static_cast<HorizontalAlign>(m_state.textAlign));
  Rect<float> bounds = layout.bounds();
  if (m_state.textAnchor == 1) {
    bounds.xy.y -= bounds.wh.y / 2;
    const float scale = m_frameState.contentScale;
    // With the centred anchor the whole box is aligned to the pixel grid, whose step is 1 / scale:
    // 0.5 at scale 2.
    return scale > 0 ? bounds.snapToGrid(1.0 / static_cast<double>(scale)) : bounds;
  }
  bounds.xy.y += anchorOffset(bounds).y;
  return bounds;
}

template <typename Backend>
void BasicRenderContext<Backend>::setTextOptions(HorizontalAlign align, std::uint8_t anchor) {
  m_state.textAlign = static_cast<std::uint32_t>(align);
  m_state.textAnchor = anchor;
}

template <typename Backend>
Rect<float> BasicRenderContext<Backend>::drawText(std::string_view text) {
  return drawTextWrapped(text, TextWrap::kNone, 0);
}

// Lays the text out, shifts the transform by the anchor offset for the length of the drawing and
// returns the box moved by the same offset. When nothing can be recorded the box is empty.
template <typename Backend>
Rect<float> BasicRenderContext<Backend>::drawTextWrapped(std::string_view text, TextWrap wrap, float width) {
  if (!recording()) {
    return {};
  }
  prepareTextLayout(text, wrap, width);
  TextLayout& layout = *m_textLayout;
  // The draw colour comes from the state.
  layout.setTextColor({255, 255, 255, 255});
  Rect<float> bounds = layout.bounds();
  const Vector2<float> offset = anchorOffset(bounds);
  const Matrix4 saved = m_state.transform;
  translateSnapped(offset);
  // drawLines takes the last line inclusively; the check keeps lines - 1 from wrapping round when
  // there are none.
  if (const std::size_t lines = layout.lines().size(); lines > 0) {
    // A font without a variation draws nothing; the bounds are empty then anyway.
    (void)layout.drawLines(0, lines - 1);
  }
  m_state.transform = saved;
  bounds.xy.x += offset.x;
  bounds.xy.y += offset.y;
  return bounds;
}

template <typename Backend>
Matrix4 BasicRenderContext<Backend>::transform(const Matrix4& m) {
  // With row vectors the matrix on the left acts first, so a new transform applies before those
  // already set: scaling by 2 after a translation by 10 takes x 3 to 16.
  m_state.transform = m * m_state.transform;
  return m_state.transform;
}

// Moves to the next layer and asks for it to be cleared, while popLayer goes back without
// clearing, so what was drawn there stays. An id outside the valid range comes back as an error
// and the active layer does not change.
template <typename Backend>
Result<LayerRef> BasicRenderContext<Backend>::pushLayer() {
  return setLayer({m_frameState.activeLayer + 1}, true);
}

template <typename Backend>
Result<LayerRef> BasicRenderContext<Backend>::popLayer() {
  return setLayer({m_frameState.activeLayer - 1}, false);
}

template <typename Backend>
Result<LayerRef> BasicRenderContext<Backend>::setLayer(LayerRef layer, bool clear) {
  // Staying on the same layer records nothing, even when clear is set.
  if (layer.id == m_frameState.activeLayer) {
    return layer;
  }
  if (!layer.isValid()) {
    return Error("Invalid layer");
  }
  m_frameState.activeLayer = layer.id;
  m_frameState.layerUsage[layer.id - 1] = true;
  m_layerTargets[layer.id - 1].reserveTextureRef(*m_backend, m_frameState.pixelSize);
  // Outside a frame the list is the published frame (or an old one): nothing is added to it.
  if (m_inFrame) {
    record(SetLayerOp{layer.id, clear});
    // The new layer is a new pass, so the viewport, scissor and stencil clip have to be recorded
    // again after the switch.
    reestablishClipState();
  }
  return layer;
}

template <typename Backend>
Result<TextureRef> BasicRenderContext<Backend>::layerTexture(LayerRef layer) {
  // A layer has a texture to give only once it has been used in this frame; beginRecording forgets
  // the use of all but the first.
  if (!layer.isValid() || !m_frameState.layerUsage[layer.id - 1]) {
    return Error("Invalid layer");
  }
  return m_layerTargets[layer.id - 1].getTexture();
}

// Checks the filter and the parameter type at the call, so a mismatch is reported here and not
// when rendering. As an operation in the list, the parameters apply from their place in the order
// of draws. Outside a frame they are checked and then dropped.
template <typename Backend>
Result<Nothing> BasicRenderContext<Backend>::setFilterParams(std::uint32_t filterId, Any params) {
  const auto* filter = m_backend->filter(filterId);
  if (filter == nullptr) {
    return Error("Invalid filter");
  }
  if (!filter->accepts(&params)) {
    return Error("Filter parameters type mismatch");
  }
  if (m_inFrame) {
    record(SetFilterParamsOp{filterId, std::move(params)});
  }
  return {};
}

template <typename Backend>
const SDLRenderTarget& BasicRenderContext<Backend>::layerTarget(LayerRef layer) const {
  FYRNE_ASSERT(layer.isValid());
  return m_layerTargets[layer.id - 1];
}

// The template bodies are in this file, so each back end type used with the context needs its own
// line here.
template class BasicRenderContext<SDLRenderBackend>;

}  // namespace fyrne::gfx::detail
