#include "fyrne/gfx/sdl/SDLRenderContext.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <variant>

#include "fyrne/Assert.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/sdl/SDLImageTexture.h"

namespace fyrne::gfx {

namespace {

long long steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The colour as the 8 bits of a layer's channels hold it: a pass's clear and the fill of a
// frame drawn in part then store the same value.
Color4<float> inTargetPrecision(Color4<float> color) {
  const auto channel = [](float v) { return std::round(std::clamp(v, 0.0F, 1.0F) * 255.0F) / 255.0F; };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Damage covering at least this share of the target is drawn by one whole pass.
constexpr long long kWholeShareNumerator = 3;
constexpr long long kWholeShareDenominator = 4;

}  // namespace

SDLRenderContext::SDLRenderContext(std::shared_ptr<SDLRenderBackend> backend)
    : BasicRenderContext(std::move(backend)) {}

SDLRenderContext::~SDLRenderContext() {
  releaseWindowImage();
  m_textLayout.reset();
  destroyGpuBuffers();
  m_scratchTarget.destroy(false);
  destroyLayerTargets(false);
}

void SDLRenderContext::destroyGpuBuffers() {
  m_meshBuffer2D.destroyGpuBuffers();
  m_meshBufferGlyph.destroyGpuBuffers();
  m_meshBuffer3D.destroyGpuBuffers();
}

Result<Nothing> SDLRenderContext::initialize(SDL_Window* window) {
  if (m_initialized) {
    return {};
  }
  SDL_GPUDevice* device = m_backend->device();
  if (device == nullptr) {
    return Error("GPU device not available");
  }
  Result<Nothing> buffers = m_meshBuffer2D.createGpuBuffers(device);
  if (buffers) {
    buffers = m_meshBufferGlyph.createGpuBuffers(device);
  }
  if (buffers) {
    buffers = m_meshBuffer3D.createGpuBuffers(device);
  }
  if (!buffers) {
    destroyGpuBuffers();
    return buffers;
  }

  // The quad stays the 2D buffer's fixed prefix for the context's life (also across a release
  // and a new initialisation).
  if (m_quadRange.indexCount == 0) {
    using V = Mesh2D::VertexType;
    const Color4<unsigned char> white{255, 255, 255, 255};
    m_quad.vertices = {V{{-1, 1}, {0, 0}, white}, V{{1, 1}, {1, 0}, white}, V{{1, -1}, {1, 1}, white},
                       V{{-1, -1}, {0, 1}, white}};
    m_quad.indices = {0, 1, 2, 0, 2, 3};
    FYRNE_ASSERT(m_meshBuffer2D.vertexOffset() == m_meshBuffer2D.immutableVertexOffset(),
                 "m_vbOffset == m_immutableVbOffset");
    FYRNE_ASSERT(m_meshBuffer2D.indexOffset() == m_meshBuffer2D.immutableIndexOffset(),
                 "m_idxOffset == m_immutableIdxOffset");
    auto range = m_meshBuffer2D.add(m_quad);
    FYRNE_ASSERT(range.hasValue());
    m_quadRange = *range;
    m_meshBuffer2D.makeWrittenImmutable();
  }

  if (window != nullptr) {
    if (!SDL_ClaimWindowForGPUDevice(device, window)) {
      destroyGpuBuffers();
      return Error("Failed to claim window for rendering: {}", SDL_GetError());
    }
    // Mailbox does not wait for the display; drivers and display servers without it get vsync.
    m_presentMode = SDL_WindowSupportsGPUPresentMode(device, window, SDL_GPU_PRESENTMODE_MAILBOX)
                        ? SDL_GPU_PRESENTMODE_MAILBOX
                        : SDL_GPU_PRESENTMODE_VSYNC;
    if (!SDL_SetGPUSwapchainParameters(device, window, SDL_GPU_SWAPCHAINCOMPOSITION_SDR, m_presentMode)) {
      const Error error("Failed to set swapchain parameters: {}", SDL_GetError());
      SDL_ReleaseWindowFromGPUDevice(device, window);
      destroyGpuBuffers();
      return error;
    }
    (void)SDL_SetGPUAllowedFramesInFlight(device, 1);
  }
  m_window = window;
  m_initialized = true;
  return {};
}

void SDLRenderContext::release() {
  if (!m_initialized) {
    return;
  }
  if (m_window != nullptr) {
    SDL_ReleaseWindowFromGPUDevice(m_backend->device(), m_window);
  }
  releaseWindowImage();
  destroyGpuBuffers();
  destroyLayerTargets(false);
  m_window = nullptr;
  m_initialized = false;
  m_retained.valid = false;
}

void SDLRenderContext::releaseWindowImage() {
  if (m_windowImage != nullptr && m_backend->device() != nullptr) {
    SDL_ReleaseGPUTexture(m_backend->device(), m_windowImage);
  }
  m_windowImage = nullptr;
  m_windowImageCurrent = false;
}

void SDLRenderContext::beginFrame() {
  if (m_window != nullptr) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(m_window, &width, &height);
    m_frameState.pixelSize = {width, height};
    updateLogicalSize();
  }
  beginRecording(projectionFor(m_frameState.logicalSize));
}

Result<Nothing> SDLRenderContext::renderFrame() {
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  SDL_GPUDevice* device = m_backend->device();
  if (device == nullptr) {
    return Error("GPU device not available");
  }
  m_counters = {};
  const long long start = steadyNanoseconds();
  m_frameStats.renderStartTime = start;
  if (auto updated = m_backend->flushPendingUpdates(); !updated) {
    return updated;
  }
  Result<Nothing> uploaded;
  {
    std::lock_guard guard(m_frameMutex);
    if (m_frameReady.load() != 0) {
      takeOverFrame();
      m_frameReady.store(0);
    }
    uploaded = uploadMeshBuffers(device);
  }
  const long long prepared = steadyNanoseconds();
  m_frameStats.renderPrepareEndTime = prepared;
  m_frameStats.renderPrepareTime = static_cast<double>(prepared - start) / 1e9;
  m_frameStats.renderTime = m_frameStats.renderPrepareTime;
  m_frameStats.commandTime = 0;
  if (!uploaded) {
    // The frame stays taken over; the next call uploads the remaining data and renders it.
    return uploaded;
  }
  SDLRenderTarget& image = m_layerTargets[0];
  if (!image.created()) {
    return {};
  }
  const PixelRect target{0, 0, static_cast<int>(image.width()), static_cast<int>(image.height())};
  const DamageRegion damage = m_renderDamage.clippedTo(target);
  const bool retained = retainedImageMatches();
  if (retained && damage.empty()) {
    // Nothing changed: layer 1 and the window show this frame already.
    m_backend->releasePendingResources();
    return {};
  }
  const bool anyDepth = std::ranges::any_of(m_renderFrameState.layerDepth, [](bool depth) { return depth; });
  const bool inPart = retained && !damage.isWhole() && !m_renderFrameState.requireScratchLayer && !anyDepth &&
                      damage.area(target) * kWholeShareDenominator < target.area() * kWholeShareNumerator &&
                      m_backend->partFillPipeline() != nullptr;

  m_commands = SDL_AcquireGPUCommandBuffer(device);
  if (m_commands == nullptr) {
    return Error("Failed to acquire command buffer: {}", SDL_GetError());
  }
  // Until this frame is submitted, layer 1 holds no image to draw over, and the window image
  // none of layer 1.
  m_retained.valid = false;
  const bool windowImageWasCurrent = std::exchange(m_windowImageCurrent, false);
  if (inPart) {
    for (const PixelRect& rect : damage.rects()) {
      drawRenderList(rect);
    }
  } else {
    drawRenderList(std::nullopt);
  }

  const long long end = steadyNanoseconds();
  m_frameStats.renderEndTime = end;
  m_frameStats.renderTime = static_cast<double>(end - start) / 1e9;
  m_frameStats.commandTime = m_frameStats.renderTime - m_frameStats.renderPrepareTime;

  SDL_GPUCommandBuffer* commands = std::exchange(m_commands, nullptr);
  if (m_window != nullptr) {
    SDL_GPUTexture* swapchain = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!SDL_WaitAndAcquireGPUSwapchainTexture(commands, m_window, &swapchain, &width, &height)) {
      const Error error("WaitAndAcquireGPUSwapchainTexture failed: {}", SDL_GetError());
      SDL_CancelGPUCommandBuffer(commands);
      return error;
    }
    // No texture while the window is minimised or hidden.
    if (swapchain != nullptr && m_activeTarget->colorTexture() != nullptr) {
      const bool inParts = inPart && windowImageWasCurrent && m_activeTarget == &image;
      m_commands = commands;
      presentToWindow(swapchain, width, height, inParts ? damage.rects() : std::span<const PixelRect>{});
      m_commands = nullptr;
    }
  }
  const bool submitted = SDL_SubmitGPUCommandBuffer(commands);
  ++m_counters.commandBuffers;
  m_backend->releasePendingResources();
  if (submitted && m_activeTarget == &image) {
    m_retained = {true, {target.right, target.bottom}, m_renderFrameState.contentScale, m_renderFrameState.clearColor};
  } else {
    m_windowImageCurrent = false;
  }
  return {};
}

void SDLRenderContext::presentToWindow(SDL_GPUTexture* swapchain, std::uint32_t width, std::uint32_t height,
                                       std::span<const PixelRect> parts) {
  SDL_GPUDevice* device = m_backend->device();
  const SDL_GPUTextureFormat format = SDL_GetGPUSwapchainTextureFormat(device, m_window);
  const Vector2<int> size{static_cast<int>(m_activeTarget->width()), static_cast<int>(m_activeTarget->height())};
  // The window may have been resized since the frame began: only the part both textures have is
  // copied.
  const int copiedWidth = static_cast<int>(std::min(width, m_activeTarget->width()));
  const int copiedHeight = static_cast<int>(std::min(height, m_activeTarget->height()));
  if (m_windowImage == nullptr || m_windowImageFormat != format || m_windowImageSize != size) {
    releaseWindowImage();
    m_windowImage = createImageTexture(device, format, SDL_GPU_TEXTUREUSAGE_COLOR_TARGET, size);
    m_windowImageFormat = format;
    m_windowImageSize = size;
    parts = {};
  }
  if (m_windowImage == nullptr) {
    // Without an image of its own the window gets layer 1 converted whole.
    m_backend->copyToWindow(m_commands, m_activeTarget->colorTexture(), swapchain, format, copiedWidth, copiedHeight);
    return;
  }
  m_backend->copyToWindow(m_commands, m_activeTarget->colorTexture(), m_windowImage, format, size.x, size.y, parts);
  SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(m_commands);
  const SDL_GPUTextureLocation from{m_windowImage, 0, 0, 0, 0, 0};
  const SDL_GPUTextureLocation to{swapchain, 0, 0, 0, 0, 0};
  SDL_CopyGPUTextureToTexture(copy, &from, &to, static_cast<std::uint32_t>(copiedWidth),
                              static_cast<std::uint32_t>(copiedHeight), 1, false);
  SDL_EndGPUCopyPass(copy);
  m_windowImageCurrent = true;
}

bool SDLRenderContext::retainedImageMatches() const noexcept {
  const SDLRenderTarget& image = m_layerTargets[0];
  const Vector2<int> size{static_cast<int>(image.width()), static_cast<int>(image.height())};
  return m_retained.valid && image.created() && m_retained.size == size &&
         m_retained.contentScale == m_renderFrameState.contentScale &&
         m_retained.clearColor == m_renderFrameState.clearColor;
}

void SDLRenderContext::drawRenderList(std::optional<PixelRect> damage) {
  for (SDLRenderTarget& target : m_layerTargets) {
    target.restartFrame();
  }
  m_damageRect = damage;
  m_activeTarget = &m_layerTargets[0];
  startPass(m_layerTargets[0], true);
  for (const DrawOp& op : m_renderOps) {
    std::visit([this](const auto& value) { execute(value); }, op);
  }
  // Mipmaps serve a layer drawn into another one later in the same frame (made when the frame
  // leaves it); after the last pass only level 0 is read (the window's copy, read-backs), and the
  // next frame clears a layer before drawing it, so none are made here.
  endPass(false);
  ++m_counters.passes;
  m_counters.drawnPixels += static_cast<unsigned long long>(
      damage ? damage->area() : static_cast<long long>(m_layerTargets[0].width()) * m_layerTargets[0].height());
  m_damageRect.reset();
}

void SDLRenderContext::startPass(SDLRenderTarget& target, bool clear) {
  const bool clears = clear || !target.begunThisFrame();
  m_boundPipeline = nullptr;
  m_viewportEmpty = false;
  const PixelRect whole{0, 0, static_cast<int>(target.width()), static_cast<int>(target.height())};
  // A new pass's scissor is the whole target.
  m_passScissor = whole;
  if (!m_damageRect) {
    m_pass = clears ? target.begin(m_commands, m_renderFrameState.clearColor) : target.resume(m_commands);
    m_scissor = whole;
    return;
  }
  m_pass = target.beginInPart(m_commands);
  if (m_pass == nullptr) {
    return;
  }
  // What the pass's clear would have done, inside the damage only.
  m_scissor = intersect(*m_damageRect, whole);
  const SDL_GPUViewport viewport{0, 0, static_cast<float>(whole.right), static_cast<float>(whole.bottom), 0, 1};
  SDL_SetGPUViewport(m_pass, &viewport);
  applyScissor(m_scissor);
  if (clears) {
    bindPipeline(*m_backend->partFillPipeline());
    const Color4<float> color = m_renderFrameState.clearColor;
    SDL_PushGPUFragmentUniformData(m_commands, 0, &color, sizeof(color));
    SDL_DrawGPUPrimitives(m_pass, 3, 1, 0, 0);
    ++m_counters.draws;
  } else {
    bindPipeline(m_backend->clipPipeline(ClipPipeline::kStencilZero));
    bindMesh(MeshLayout::k2D, m_quadRange);
    const Matrix4 identity = Matrix4::identity();
    SDL_PushGPUVertexUniformData(m_commands, 0, identity.elements.data(), sizeof(identity.elements));
    ++m_counters.uniformPushes;
    draw(m_quadRange.indexCount);
  }
}

void SDLRenderContext::takeOverFrame() {
  std::swap(m_drawOps, m_renderOps);
  m_renderFrameState = m_frameState;
  m_renderFrameState.clearColor = inTargetPrecision(m_renderFrameState.clearColor);
  m_renderDamage = std::exchange(m_recordDamage, DamageRegion{});
  const Vector2<int> size = m_renderFrameState.pixelSize;
  for (std::size_t i = 0; i < m_layerTargets.size(); ++i) {
    if (m_renderFrameState.layerUsage[i]) {
      // A layer that cannot be prepared is skipped when the frame is drawn.
      (void)m_layerTargets[i].prepare(*m_backend, size, m_renderFrameState.layerDepth[i], true);
    } else {
      m_layerTargets[i].destroy(false);
    }
  }
  if (m_renderFrameState.requireScratchLayer) {
    (void)m_scratchTarget.prepare(*m_backend, size, false, false);
  } else {
    m_scratchTarget.destroy(false);
  }
  m_pendingUploads = 1U | 2U | 4U;
}

Result<Nothing> SDLRenderContext::uploadMeshBuffers(SDL_GPUDevice* device) {
  const auto uploadOne = [&](auto& buffer, std::uint32_t bit) -> Result<Nothing> {
    if ((m_pendingUploads & bit) == 0) {
      return {};
    }
    auto bytes = buffer.upload(device);
    if (!bytes) {
      return Error("Failed to upload mesh data: {}", bytes.error().message());
    }
    m_pendingUploads &= ~bit;
    if (*bytes > 0) {
      m_counters.uploadedBytes += *bytes;
      ++m_counters.uploads;
      ++m_counters.commandBuffers;
    }
    return {};
  };
  if (auto done = uploadOne(m_meshBuffer2D, 1U); !done) {
    return done;
  }
  if (auto done = uploadOne(m_meshBufferGlyph, 2U); !done) {
    return done;
  }
  return uploadOne(m_meshBuffer3D, 4U);
}

void SDLRenderContext::bindPipeline(const SDLPipeline& pipeline) {
  if (&pipeline != m_boundPipeline) {
    pipeline.bind(m_pass);
    m_boundPipeline = &pipeline;
    ++m_counters.pipelineBinds;
  }
}

void SDLRenderContext::bindMesh(MeshLayout layout, const BufferRange& range) {
  SDL_GPUBuffer* vertices = nullptr;
  SDL_GPUBuffer* indices = nullptr;
  switch (layout) {
    case MeshLayout::k2D:
      vertices = m_meshBuffer2D.gpuVertexBuffer();
      indices = m_meshBuffer2D.gpuIndexBuffer();
      break;
    case MeshLayout::kGlyph:
      vertices = m_meshBufferGlyph.gpuVertexBuffer();
      indices = m_meshBufferGlyph.gpuIndexBuffer();
      break;
    case MeshLayout::k3D:
      vertices = m_meshBuffer3D.gpuVertexBuffer();
      indices = m_meshBuffer3D.gpuIndexBuffer();
      break;
    default:
      FYRNE_ASSERT(false);
  }
  const SDL_GPUBufferBinding vertexBinding{vertices, range.vertexOffset};
  SDL_BindGPUVertexBuffers(m_pass, 0, &vertexBinding, 1);
  const SDL_GPUBufferBinding indexBinding{indices, range.indexOffset};
  SDL_BindGPUIndexBuffer(m_pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_32BIT);
}

void SDLRenderContext::draw(std::uint32_t indexCount) {
  SDL_DrawGPUIndexedPrimitives(m_pass, indexCount, 1, 0, 0, 0);
  ++m_counters.draws;
}

void SDLRenderContext::endPass(bool generateMipmaps) {
  if (m_pass == nullptr) {
    return;
  }
  m_activeTarget->end();
  m_pass = nullptr;
  m_boundPipeline = nullptr;
  if (generateMipmaps && m_activeTarget->mipLevels() > 1) {
    SDL_GenerateMipmapsForGPUTexture(m_commands, m_activeTarget->colorTexture());
  }
}

void SDLRenderContext::execute(const DrawMeshOp& op) {
  FYRNE_ASSERT(op.bufferRange.indexCount > 0U);
  if (m_pass == nullptr || m_viewportEmpty) {
    return;
  }
  // Drawn within its bounds: where the stencil clip lets it through, the stencil holds what the
  // clip's steps made of it.
  const PixelRect within = intersect(op.bounds, m_scissor);
  if (within.empty()) {
    ++m_counters.culledDraws;
    return;
  }
  SDL_GPUTexture* texture = nullptr;
  Vector2<int> textureSize;
  std::uint32_t textureFormat = 0;
  if (op.texture.value != 0) {
    FYRNE_ASSERT(op.texture != m_activeTarget->getTexture(), "textureRef != activeTarget->getTexture()");
    const SDLTextureBuffer* record = m_backend->textureRecord(op.texture);
    if (record == nullptr) {
      return;
    }
    texture = record->gpuTexture();
    if (texture != nullptr) {
      textureSize = record->size();
      textureFormat = static_cast<std::uint32_t>(record->format());
    }
  }
  const SDLFilter* filterInstance = m_backend->filter(op.filterId);
  FYRNE_ASSERT(filterInstance != nullptr, "filterInstance != nullptr");
  if (texture == nullptr && filterInstance->samplesTexture()) {
    // Nothing to sample yet (an image texture without pixels): the draw is skipped like one
    // whose texture is gone.
    return;
  }
  const SDLPipeline& pipeline = filterInstance->pipeline(op.blendMode != 0, textureFormat);
  FYRNE_ASSERT(pipeline.gpuPipeline() != nullptr, "pipeline != nullptr");
  applyScissor(within);
  bindPipeline(pipeline);
  bindMesh(op.layout, op.bufferRange);
  if (texture != nullptr) {
    const SDL_GPUTextureSamplerBinding binding{texture, m_backend->linearSampler().gpuSampler()};
    SDL_BindGPUFragmentSamplers(m_pass, 0, &binding, 1);
  }
  filterInstance->pushUniforms(m_commands, op.matrix, op.color, textureSize, m_renderFrameState.contentScale);
  ++m_counters.uniformPushes;
  draw(op.bufferRange.indexCount);
}

void SDLRenderContext::execute(const DrawStencilOp& op) {
  FYRNE_ASSERT(op.bufferRange.indexCount > 0U);
  const PixelRect within = intersect(op.area, m_scissor);
  if (m_pass == nullptr || m_viewportEmpty || within.empty()) {
    return;
  }
  applyScissor(within);
  bindPipeline(m_backend->clipPipeline(op.pipeline));
  bindMesh(MeshLayout::k2D, op.bufferRange);
  SDL_PushGPUVertexUniformData(m_commands, 0, op.matrix.elements.data(), sizeof(op.matrix.elements));
  ++m_counters.uniformPushes;
  draw(op.bufferRange.indexCount);
}

void SDLRenderContext::execute(const SetScissorOp& op) {
  if (m_pass == nullptr) {
    return;
  }
  const int targetWidth = static_cast<int>(m_activeTarget->width());
  const int targetHeight = static_cast<int>(m_activeTarget->height());
  SDL_Rect rect{0, 0, targetWidth, targetHeight};
  if (op.useRect) {
    const float scale = m_renderFrameState.contentScale;
    const auto x = static_cast<int>(op.rect.xy.x * scale);
    const auto y = static_cast<int>(op.rect.xy.y * scale);
    const auto w = static_cast<int>(op.rect.wh.x * scale);
    const auto h = static_cast<int>(op.rect.wh.y * scale);
    // Cut to the target: a clip rectangle may reach past the window's edges.
    const int left = std::clamp(x, 0, targetWidth);
    const int top = std::clamp(y, 0, targetHeight);
    const int right = std::clamp(x + std::max(w, 0), left, targetWidth);
    const int bottom = std::clamp(y + std::max(h, 0), top, targetHeight);
    rect = {left, top, right - left, bottom - top};
  }
  FYRNE_ASSERT(rect.w <= targetWidth && rect.h <= targetHeight,
               "rect.width() <= static_cast<int>(activeTarget->width()) && rect.height() <= "
               "static_cast<int>(activeTarget->height())");
  // Each draw sets the scissor it needs within this one (cut to the pass's damage when drawing in
  // part); draws under an empty one are left out.
  m_scissor = {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
  if (m_damageRect) {
    m_scissor = intersect(m_scissor, *m_damageRect);
  }
}

void SDLRenderContext::applyScissor(const PixelRect& rect) {
  if (rect == m_passScissor) {
    return;
  }
  m_passScissor = rect;
  const SDL_Rect scissor{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  SDL_SetGPUScissor(m_pass, &scissor);
}

void SDLRenderContext::execute(const SetViewportOp& op) {
  if (m_pass == nullptr) {
    return;
  }
  SDL_GPUViewport viewport{};
  if (op.useRect) {
    const float scale = m_renderFrameState.contentScale;
    viewport.x = op.rect.xy.x * scale;
    viewport.y = op.rect.xy.y * scale;
    viewport.w = op.rect.wh.x * scale;
    viewport.h = op.rect.wh.y * scale;
  } else {
    viewport.w = static_cast<float>(m_activeTarget->width());
    viewport.h = static_cast<float>(m_activeTarget->height());
  }
  viewport.max_depth = 1;
  // The GPU takes no empty viewport (a 0 x 0 window): draws are skipped until the next one.
  m_viewportEmpty = !(viewport.w > 0 && viewport.h > 0);
  if (!m_viewportEmpty) {
    SDL_SetGPUViewport(m_pass, &viewport);
  }
}

void SDLRenderContext::execute(const SetLayerOp& op) {
  const LayerRef layer{op.layer};
  FYRNE_ASSERT(layer.isValid() && m_renderFrameState.layerUsage[layer.id - 1U],
               "newLayer.isValid() && m_renderFrameState.layerUsage[newLayer.id - 1U]");
  SDLRenderTarget* target = &m_layerTargets[layer.id - 1U];
  if (target == m_activeTarget) {
    return;
  }
  // A layer is read at its own resolution (level 0), where a frame drawn in part has drawn it:
  // its mipmaps are made only in whole frames.
  endPass(!m_damageRect);
  m_activeTarget = target;
  if (!target->created()) {
    // Its operations are skipped until the next switch.
    return;
  }
  startPass(*target, op.clear);
}

void SDLRenderContext::execute(const SetFilterParamsOp& op) {
  SDLFilter* filterContext = m_backend->filter(op.filterId);
  FYRNE_ASSERT(filterContext != nullptr, "filterContext != nullptr");
  filterContext->setParams(&op.params);
}

void SDLRenderContext::execute(const CopyToScratchOp&) {
  FYRNE_ASSERT(m_renderFrameState.requireScratchLayer, "m_renderFrameState.requireScratchLayer");
  FYRNE_ASSERT(!m_damageRect, "frames that sample their own layer are drawn whole");
  if (m_pass == nullptr || !m_scratchTarget.created()) {
    return;
  }
  endPass(false);
  m_viewportEmpty = false;
  m_backend->blitTexture(m_commands, m_activeTarget->colorTexture(), m_scratchTarget.colorTexture(),
                         static_cast<int>(std::min(m_activeTarget->width(), m_scratchTarget.width())),
                         static_cast<int>(std::min(m_activeTarget->height(), m_scratchTarget.height())));
  m_pass = m_activeTarget->resume(m_commands);
  m_passScissor = {0, 0, static_cast<int>(m_activeTarget->width()), static_cast<int>(m_activeTarget->height())};
}

}  // namespace fyrne::gfx
