/*
 * Owns the SDL GPU device and what is shared between render contexts: pools of textures and
 * filters, samplers, clip pipelines and the pipelines that copy a finished frame to a window.
 * Texture and filter calls mostly change pool records under a lock and queue ids;
 * flushPendingUpdates later does the GPU work on the thread that made the device, and
 * releasePendingResources frees what was given up. Ids and records outlive shutdown, so a later
 * init can fill them again on a new device. An id of 0 stands for no texture or filter throughout.
 */
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/ShaderRegistry.h"
#include "fyrne/gfx/sdl/SDLBlurFilter.h"
#include "fyrne/gfx/sdl/SDLColorAdjustFilter.h"
#include "fyrne/gfx/sdl/SDLFontFilter.h"
#include "fyrne/gfx/sdl/SDLMesh2DFilter.h"
#include "fyrne/gfx/sdl/SDLMesh3DFilter.h"
#include "fyrne/gfx/sdl/SDLRenderContext.h"
#include "fyrne/gfx/sdl/SDLRoundedRectFilter.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

namespace {

// Built from the type's name, so registerFilter recognises an id just when it was made from the
// same name in the same way.
template <typename T>
TypeId filterParamsId() {
  return makeAnonymousTypeId(typeid(T).name());
}

}  // namespace

// Does no GPU work; the device and all that depends on it wait for init. The reserved room lets
// the queues take that many entries before they have to grow.
SDLRenderBackend::SDLRenderBackend()
    : m_textures(std::make_unique<fyrne::detail::IdPool<SDLTextureBuffer, kTextureCapacity>>()),
      m_filters(std::make_unique<fyrne::detail::IdPool<std::unique_ptr<SDLFilter>, kFilterCapacity>>()),
      m_shaderFileSystem(createShaderFileSystem()) {
  m_pendingTextureReleases.reserve(128);
  m_pendingFilterReleases.reserve(32);
  m_pendingTextureUploads.reserve(128);
  m_pendingFilterUpdates.reserve(32);
}

SDLRenderBackend::~SDLRenderBackend() { shutdown(); }

// Does nothing once it has succeeded. After a failure part way it can find the font library, the
// device and filter ids already there, and those are kept instead of being made twice. The calls
// that check m_initialized keep refusing until the very end has been reached.
Result<Nothing> SDLRenderBackend::init(bool debugMode) {
  if (m_initialized) {
    return {};
  }
  if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
    return Error("Failed to initialize SDL: {}", SDL_GetError());
  }
  if (m_ftLibrary == nullptr) {
    if (auto fonts = initFontLibrary(); !fonts) {
      return fonts;
    }
  }
  if (m_device == nullptr) {
    // Noted before the device exists, because assertGpuThread starts comparing threads as soon as
    // m_device is set.
    m_gpuThread = std::this_thread::get_id();
    // Offers SPIR-V, DXIL and MSL shaders, which serve Vulkan, Direct3D 12 and Metal. The null
    // name leaves the choice of driver to SDL.
    m_device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_DXIL | SDL_GPU_SHADERFORMAT_MSL,
                                   debugMode, nullptr);
    if (m_device == nullptr) {
      return Error("Failed to create GPU device: {}", SDL_GetError());
    }
  }

  Image white;
  white.format = kPixelFormatRGBA8;
  white.resize({8, 8});
  std::fill(white.pixels.begin(), white.pixels.end(), std::uint8_t{0xFF});
  m_whiteTexture.setDevice(m_device);
  // White at every level: mip levels would only cost a generation (a draw, whose shaders a
  // software driver compiles on its queue thread, so that the first window's swapchain set-up
  // waits for it).
  m_whiteTexture.setMipmapped(false);
  m_whiteTexture.setImage(white.view());
  if (auto uploaded = m_whiteTexture.upload(); !uploaded) {
    return Error("Failed to create white image texture: {}", uploaded.error().message());
  }
  if (auto made = m_nearestSampler.create(m_device, SDLSampler::kNearest); !made) {
    return Error("Failed to create nearest sampler: {}", made.error().message());
  }
  if (auto made = m_linearSampler.create(m_device, SDLSampler::kLinear); !made) {
    return Error("Failed to create linear sampler: {}", made.error().message());
  }

  // The shaders are released when initialisation ends; the pipelines keep what they need.
  struct {
    SDLShader vertex;
    SDLShader fragment;
  } clip;
  // The last two numbers are the samplers and uniform buffers the shader uses: one uniform buffer
  // here and none in the fragment shader. SDL needs these counts to lay out the bindings.
  if (auto loaded = clip.vertex.load(m_device, *m_shaderFileSystem, "clip.vert", 0, 1); !loaded) {
    return Error("Failed to create clip vertex shader: {}", loaded.error().message());
  }
  if (auto loaded = clip.fragment.load(m_device, *m_shaderFileSystem, "clip.frag", 0, 0); !loaded) {
    return Error("Failed to create clip fragment shader: {}", loaded.error().message());
  }
  struct ClipSetup {
    SDLPipeline* pipeline;
    SDL_GPUStencilOp pass;
    std::uint8_t reference;
  };
  // Each pipeline draws a shape into the stencil and leaves the colours alone. The first writes 1
  // and the second 0, whatever was there. The other two step the stored value, so nested clips can
  // count: 0 becomes 1, then 2, and a decrement returns it to 1. They wrap, so 255 + 1 gives 0. As
  // their compare always passes, the reference has no effect on the stepping pair.
  const ClipSetup clipSetups[] = {
      {&m_clipPipeline, SDL_GPU_STENCILOP_REPLACE, 1},
      {&m_clipZeroPipeline, SDL_GPU_STENCILOP_ZERO, 0},
      {&m_clipIncrementPipeline, SDL_GPU_STENCILOP_INCREMENT_AND_WRAP, 1},
      {&m_clipDecrementPipeline, SDL_GPU_STENCILOP_DECREMENT_AND_WRAP, 1},
  };
  for (const ClipSetup& setup : clipSetups) {
    SDLPipeline& pipeline = *setup.pipeline;
    pipeline.setShaders(clip.vertex, clip.fragment);
    pipeline.setLayout2D(false, false);
    pipeline.setDepth(SDL_GPU_COMPAREOP_ALWAYS, false);
    pipeline.setStencil(SDL_GPU_COMPAREOP_ALWAYS, setup.pass, setup.reference);
    pipeline.setColorTarget(false);
    pipeline.setSingleSample();
    if (auto made = pipeline.create(m_device); !made) {
      return Error("Failed to create clip pipeline: {}", made.error().message());
    }
  }

  struct BuiltIn {
    std::uint32_t* id;
    std::unique_ptr<SDLFilter> (*make)();
    const char* failure;
  };
  const BuiltIn builtIns[] = {
      {&m_mesh2dFilter, []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLMesh2DFilter>(); },
       "Failed to create mesh 2d filter"},
      {&m_mesh3dFilter, []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLMesh3DFilter>(); },
       "Failed to create mesh 3d filter"},
      {&m_fontFilter, []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLFontFilter>(); },
       "Failed to create font filter"}};
  for (const BuiltIn& builtIn : builtIns) {
    // The id survives a shutdown, which destroys a filter's GPU objects but keeps its pool entry.
    // A second init therefore reuses the entry instead of taking another.
    if (*builtIn.id == 0) {
      *builtIn.id = m_filters->allocate(builtIn.make());
      // Still 0 when the pool has no room left.
      if (*builtIn.id == 0) {
        return Error(std::string(builtIn.failure));
      }
    }
  }

  // Both loops run to the end despite failures, and the last error is the one returned.
  Result<Nothing> result;
  // Textures that were there before a shutdown get the new device and are uploaded to it.
  m_textures->forEach([&](SDLTextureBuffer& texture) {
    texture.setDevice(m_device);
    if (auto uploaded = texture.upload(); !uploaded) {
      result = uploaded;
    }
  });
  const SDLFilter* mesh3d = m_filters->get(m_mesh3dFilter);
  m_filters->forEach([&](SDLFilter& filter) {
    // A filter may keep pipelines of an earlier initialisation that failed part way.
    filter.destroy();
    // The 3D mesh filter has its id from the start but gets its pipelines when mesh3dFilterId is
    // first called, so programs that draw no 3D meshes do not pay for them. Once wanted it stays
    // wanted, and a later init makes it here.
    if (&filter == mesh3d && !m_mesh3dWanted) {
      return;
    }
    if (auto created = filter.create(m_device, *m_shaderFileSystem); !created) {
      result = created;
    }
  });
  // Made just now, so a request still pending must not make it a second time.
  std::erase(m_pendingFilterUpdates, m_mesh3dFilter);
  if (!result) {
    return result;
  }
  m_initialized = true;
  // A new device has compiled nothing yet, so its first window warms up again.
  m_windowCopyWarmedUp = false;
  return {};
}

// The driver may compile a draw's shader variant only when a command buffer first runs it (a
// software driver does, on its queue thread), and a window's first present then waits for the
// compile of its copy. One copy with the state of a window's copy (a layer's colour format with
// mip levels and sizes that are no powers of two, into the window's swapchain format) once the
// first window has its swapchain lets that compile run while the program builds the window's
// contents. Not earlier: setting a window's swapchain parameters waits until the device is idle,
// so a copy submitted before would hold the window's creation until its compile is done. Best
// effort.
void SDLRenderBackend::warmUpWindowCopy(SDL_Window* window) {
  constexpr std::uint32_t kWidth = 12;
  constexpr std::uint32_t kHeight = 6;
  const SDL_GPUTextureFormat windowFormat = SDL_GetGPUSwapchainTextureFormat(m_device, window);
  if (windowFormat == SDL_GPU_TEXTUREFORMAT_INVALID) {
    return;
  }
  const auto make = [&](SDL_GPUTextureFormat format, SDL_GPUTextureUsageFlags usage, std::uint32_t levels) {
    SDL_GPUTextureCreateInfo info{};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = format;
    info.usage = usage;
    info.width = kWidth;
    info.height = kHeight;
    info.layer_count_or_depth = 1;
    info.num_levels = levels;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    return SDL_CreateGPUTexture(m_device, &info);
  };
  // Two mip levels, 12 x 6 and 6 x 3, and both usages give the source the traits of a layer that
  // is drawn to and then sampled.
  SDL_GPUTexture* source = make(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM,
                                SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET, 2);
  SDL_GPUTexture* destination = make(windowFormat, SDL_GPU_TEXTUREUSAGE_COLOR_TARGET, 1);
  // Without both textures no command buffer is acquired, since an acquired one has to be submitted
  // or cancelled.
  SDL_GPUCommandBuffer* commands =
      source != nullptr && destination != nullptr ? SDL_AcquireGPUCommandBuffer(m_device) : nullptr;
  if (commands != nullptr) {
    copyToWindow(commands, source, destination, windowFormat, static_cast<int>(kWidth), static_cast<int>(kHeight));
    (void)SDL_SubmitGPUCommandBuffer(commands);
  }
  // Released once the copy is done.
  for (SDL_GPUTexture* texture : {source, destination}) {
    // One of the two may have been created although the other failed.
    if (texture != nullptr) {
      SDL_ReleaseGPUTexture(m_device, texture);
    }
  }
}

SDL_GPUDevice* SDLRenderBackend::device() const noexcept {
  assertGpuThread();
  return m_device;
}

// Passes on any thread while there is no device, so shutdown may run on a back end that was never
// initialised or is already shut down.
void SDLRenderBackend::assertGpuThread() const noexcept {
  FYRNE_ASSERT(m_device == nullptr || std::this_thread::get_id() == m_gpuThread,
               "GPU work off the thread that made the device");
}

// Runs from the destructor and may be called earlier; with no device left the GPU part is skipped.
// Whatever was made from the device is released before the device itself. Texture and filter
// records stay in their pools without GPU objects, ready for another init.
void SDLRenderBackend::shutdown() {
  assertGpuThread();
  // The fonts go first: their atlases give their textures back while the pool still works.
  shutdownFonts();
  if (m_device != nullptr) {
    m_whiteTexture.releaseGpu();
    m_nearestSampler.release();
    m_linearSampler.release();
    m_clipZeroPipeline.release();
    m_clipPipeline.release();
    m_clipIncrementPipeline.release();
    m_clipDecrementPipeline.release();
    for (auto& [format, pipeline] : m_windowCopyPipelines) {
      // A null entry records a format whose pipeline could not be made.
      if (pipeline != nullptr) {
        pipeline->release();
      }
    }
    m_windowCopyPipelines.clear();
    if (m_partFillPipeline != nullptr) {
      // The release has to come before the reset, because the destructor of a pipeline asserts
      // that its handle is gone.
      m_partFillPipeline->release();
      m_partFillPipeline.reset();
    }
    // Lets the next device try again, even if this one failed.
    m_partFillTried = false;
    m_textures->forEach([](SDLTextureBuffer& texture) { texture.releaseGpu(); });
    m_filters->forEach([](SDLFilter& filter) { filter.destroy(); });
    SDL_DestroyGPUDevice(m_device);
    m_device = nullptr;
  }
  m_initialized = false;
}

// A null window is allowed and merely skips the warm-up. The context holds a shared reference to
// the back end, so the back end lives at least as long as the contexts made here.
Result<std::unique_ptr<RenderContext>> SDLRenderBackend::createRenderContext(SDL_Window* window) {
  assertGpuThread();
  // Throws std::bad_weak_ptr when the back end is not shared-owned.
  auto self = std::static_pointer_cast<SDLRenderBackend>(shared_from_this());
  auto context = std::make_unique<SDLRenderContext>(std::move(self));
  if (auto initialized = context->initialize(window); !initialized) {
    return initialized.error();
  }
  if (window != nullptr && !m_windowCopyWarmedUp) {
    // Set before the attempt, so a warm-up that fails is not repeated for the next window.
    m_windowCopyWarmedUp = true;
    warmUpWindowCopy(window);
  }
  return std::unique_ptr<RenderContext>(std::move(context));
}

// The first call queues the creation of the pipelines and later calls just return the id. The
// filter can draw only after the next flushPendingUpdates. Before init has allocated the filter
// this returns 0 and records no wish.
std::uint32_t SDLRenderBackend::mesh3dFilterId() {
  std::lock_guard guard(m_lock);
  if (m_mesh3dFilter != 0 && !m_mesh3dWanted) {
    m_mesh3dWanted = true;
    m_pendingFilterUpdates.push_back(m_mesh3dFilter);
  }
  return m_mesh3dFilter;
}

// Returns at once with an id whose pipelines do not exist yet; flushPendingUpdates creates them on
// the GPU thread, which is why this may run on another. A second call for the same type returns
// the id stored by the first. A type other than the three below fails the assertion.
Result<std::uint32_t> SDLRenderBackend::registerFilter(TypeId paramsType) {
  // The whole registration holds the lock, so concurrent callers create one filter per type.
  std::lock_guard guard(m_lock);
  std::uint32_t* id = nullptr;
  // A plain function pointer, so choosing the type constructs nothing. The filter is built further
  // down, once it is clear that none exists.
  std::unique_ptr<SDLFilter> (*make)() = nullptr;
  if (paramsType == filterParamsId<BlurFilterParams>()) {
    id = &m_blurFilter;
    make = []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLBlurFilter>(); };
  } else if (paramsType == filterParamsId<ColorAdjustFilterParams>()) {
    id = &m_colorAdjustFilter;
    make = []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLColorAdjustFilter>(); };
  } else if (paramsType == filterParamsId<RoundedRectFilterParams>()) {
    id = &m_roundedRectFilter;
    make = []() -> std::unique_ptr<SDLFilter> { return std::make_unique<SDLRoundedRectFilter>(); };
  }
  FYRNE_ASSERT(id != nullptr, "false");
  if (*id != 0) {
    return *id;
  }
  *id = m_filters->allocate(make());
  FYRNE_ASSERT(*id != 0U, "false");
  m_pendingFilterUpdates.push_back(*id);
  return *id;
}

static_assert(SDLTextureBuffer::kMaxSide == kMaxTextureSide, "the other back ends answer the SDL back end's limit");

Result<Nothing> SDLRenderBackend::validateImage(const ImageDataRef& image) const {
  // Refused before anything is staged: a too large image would stage its bytes only to fail.
  if (image.size.x > SDLTextureBuffer::kMaxSide || image.size.y > SDLTextureBuffer::kMaxSide) {
    return Error("Texture size exceeds maximum in at least one dimension");
  }
  // The format matters just for images that bring pixels. Null data or an empty size passes with
  // any format, which allows a texture to be created before its contents are known.
  if (image.data != nullptr && image.size.x > 0 && image.size.y > 0 && bytesPerPixel(image.format) == 0) {
    return Error("Unsupported texture format");
  }
  return {};
}

// Allocates the record and hands it the image, but uploads nothing, so no GPU work happens here.
// The check comes before the allocation so that a refused image takes no pool slot.
Result<TextureRef> SDLRenderBackend::createTexture(const ImageDataRef& image) {
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  if (auto valid = validateImage(image); !valid) {
    return valid.error();
  }
  SDLTextureBuffer* texture = m_textures->allocate();
  if (texture == nullptr) {
    return Error("Texture pool exhausted");
  }
  texture->setDevice(m_device);
  texture->setImage(image);
  // An image with a row stride of 0 is not queued. The record and its handle are valid
  // nevertheless and can be filled by updateTexture.
  if (image.rowStride() != 0) {
    m_pendingTextureUploads.push_back(texture->poolId());
  }
  return TextureRef{texture->poolId()};
}

// The handle stays the same and the record takes the new image, which may differ in size or
// format. A refused image leaves the record as it was. Two updates before a flush queue the handle
// twice.
Result<Nothing> SDLRenderBackend::updateTexture(TextureRef handle, const ImageDataRef& image) {
  if (handle.value == 0) {
    return Error("Invalid texture");
  }
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  SDLTextureBuffer* texData = m_textures->get(handle.value);
  FYRNE_ASSERT(texData != nullptr);
  if (auto valid = validateImage(image); !valid) {
    return valid;
  }
  texData->setImage(image);
  if (image.rowStride() != 0) {
    m_pendingTextureUploads.push_back(handle.value);
  }
  return {};
}

// Marks rows firstRow to firstRow + rowCount - 1 for upload. With no rows it succeeds before
// looking at anything but the handle, so it does so even on a back end that is not initialised.
Result<Nothing> SDLRenderBackend::updateTextureRows(TextureRef handle, const ImageDataRef& image,
                                                    std::uint32_t firstRow, std::uint32_t rowCount,
                                                    std::uint32_t layerCount) {
  if (handle.value == 0) {
    return Error("Invalid texture");
  }
  if (rowCount == 0) {
    return {};
  }
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  SDLTextureBuffer* texData = m_textures->get(handle.value);
  FYRNE_ASSERT(texData != nullptr);
  // The layers are stacked in one tall image, but the size limit applies to one layer: 1024 x 4096
  // with 4 layers is checked as 1024 x 1024. A layer count of 0 is taken as 1, which also avoids a
  // division by zero.
  const ImageDataRef layer{image.data, {image.size.x, image.size.y / static_cast<int>(std::max(layerCount, 1U))},
                           image.format};
  if (auto valid = validateImage(layer); !valid) {
    return valid;
  }
  texData->setRows(image, firstRow, rowCount, layerCount);
  m_pendingTextureUploads.push_back(handle.value);
  return {};
}

// Unlike the calls that queue their work, this one reads from the GPU directly and must run on its
// thread. The lock is held throughout the download, so other texture calls wait for it.
Result<Nothing> SDLRenderBackend::readTexture(TextureRef handle, Image& destination) {
  assertGpuThread();
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  const SDLTextureBuffer* texture = m_textures->get(handle.value);
  if (texture == nullptr) {
    return Error("Invalid texture");
  }
  return texture->download(destination);
}

// Only queues the handle. The record stays in the pool until releasePendingResources, so a frame
// being recorded can still look the texture up. Handle 0 and a back end that is not initialised
// are ignored.
void SDLRenderBackend::destroyTexture(TextureRef handle) {
  if (handle.value == 0) {
    return;
  }
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return;
  }
  const SDLTextureBuffer* texData = m_textures->get(handle.value);
  FYRNE_ASSERT(texData != nullptr);
  m_pendingTextureReleases.push_back(handle.value);
}

// A handle that does not resolve gives 0 x 0 and no error, so callers that divide by the size have
// to check it first.
Vector2<int> SDLRenderBackend::textureSize(TextureRef handle) const {
  std::lock_guard guard(m_lock);
  const SDLTextureBuffer* texture = m_textures->get(handle.value);
  return texture != nullptr ? texture->size() : Vector2<int>{};
}

std::uint32_t SDLRenderBackend::textureLayerCount(TextureRef handle) const {
  std::lock_guard guard(m_lock);
  const SDLTextureBuffer* texture = m_textures->get(handle.value);
  return texture != nullptr ? texture->layerCount() : 0U;
}

std::int32_t SDLRenderBackend::textureFormat(TextureRef handle) const {
  std::lock_guard guard(m_lock);
  const SDLTextureBuffer* texture = m_textures->get(handle.value);
  return texture != nullptr ? texture->format() : kPixelFormatNone;
}

// The lock covers the lookup alone. The pointer is used after it is given back, so it should be
// fetched anew for each use and not kept across releases.
SDL_GPUTexture* SDLRenderBackend::gpuTexture(TextureRef handle) const {
  std::lock_guard guard(m_lock);
  const SDLTextureBuffer* texture = m_textures->get(handle.value);
  return texture != nullptr ? texture->gpuTexture() : nullptr;
}

RenderBackendDebugInfo SDLRenderBackend::debugInfo() const {
  RenderBackendDebugInfo info;
  if (m_device != nullptr) {
    info.driverName = SDL_GetGPUDeviceDriver(m_device);
  }
  info.textureCapacity = kTextureCapacity;
  info.filterCapacity = kFilterCapacity;
  m_textures->forEach([&](const SDLTextureBuffer& texture) {
    RenderBackendDebugInfo::TextureInfo entry;
    entry.id = texture.poolId();
    entry.format = texture.format();
    entry.size = texture.size();
    // The size is that of one layer, so the layers multiply it: 64 x 64 RGBA8 with 2 layers is 64
    // x 4 x 64 x 2 = 32768 bytes. The first cast makes the whole product unsigned long long, and
    // mip levels are not counted.
    entry.byteSize = static_cast<unsigned long long>(texture.size().x) * bytesPerPixel(texture.format()) *
                     static_cast<unsigned long long>(texture.size().y) * std::max(texture.layerCount(), 1U);
    entry.layerCount = texture.layerCount();
    info.textures.push_back(entry);
  });
  return info;
}

// Has to run before commands are recorded that use a texture or filter changed since the last
// flush. Both queues are emptied whatever happens, so a failed entry is logged and not tried again
// until something queues it anew.
Result<Nothing> SDLRenderBackend::flushPendingUpdates() {
  assertGpuThread();
  std::lock_guard guard(m_lock);
  // Fonts first: a glyph atlas that grew by a layer has moved its pixels, and its upload hands
  // the texture record the new image before the pending textures are staged and uploaded.
  uploadFonts();
  Result<Nothing> result;
  const auto logger = getLogger("gfx");
  // Logs each failure and keeps the last one for the caller. If the second of three textures
  // fails, the third is still uploaded. The message is logged first, as the error is then moved
  // away.
  const auto fail = [&](Error error) {
    log(logger, LogLevel::kError, error.message());
    result = std::move(error);
  };
  for (const std::uint32_t handle : m_pendingTextureUploads) {
    // The texture may have been released after it was queued; such an entry is skipped.
    if (SDLTextureBuffer* texture = m_textures->get(handle); texture != nullptr) {
      if (auto uploaded = texture->upload(); !uploaded) {
        fail(Error("Failed to update texture: {}", uploaded.error().message()));
      }
    }
  }
  m_pendingTextureUploads.clear();
  for (const std::uint32_t id : m_pendingFilterUpdates) {
    if (SDLFilter* filter = m_filters->get(id); filter != nullptr) {
      if (auto created = filter->create(m_device, *m_shaderFileSystem); !created) {
        fail(Error("Failed to update filter: {}", created.error().message()));
      }
    }
  }
  m_pendingFilterUpdates.clear();
  return result;
}

// Gives the queued ids back to the pools. Call it when no command still to be recorded needs them,
// since lookups of these ids fail from here on.
void SDLRenderBackend::releasePendingResources() {
  std::lock_guard guard(m_lock);
  for (const std::uint32_t handle : m_pendingTextureReleases) {
    m_textures->release(handle);
  }
  m_pendingTextureReleases.clear();
  for (const std::uint32_t id : m_pendingFilterReleases) {
    m_filters->release(id);
  }
  m_pendingFilterReleases.clear();
}

// Takes the lock because textureSize, gpuTexture and others may read the same record from another
// thread.
void SDLRenderBackend::adoptTexture(SDLTextureBuffer& record, SDL_GPUTexture* texture, Vector2<int> size) {
  std::lock_guard guard(m_lock);
  record.adopt(texture, size);
}

void SDLRenderBackend::releaseGpuResources(SDLTextureBuffer& record) {
  std::lock_guard guard(m_lock);
  record.releaseGpu();
}

const SDLPipeline& SDLRenderBackend::clipPipeline(ClipPipeline which) const noexcept {
  switch (which) {
    case ClipPipeline::kStencilZero:
      return m_clipZeroPipeline;
    case ClipPipeline::kStencilOne:
      return m_clipPipeline;
    case ClipPipeline::kStencilIncrement:
      return m_clipIncrementPipeline;
    case ClipPipeline::kStencilDecrement:
      return m_clipDecrementPipeline;
  }
  // Reached just by a value outside the enumerators.
  FYRNE_ASSERT(false);
  return m_clipZeroPipeline;
}

// Wraps a texture that already exists on the GPU, so no upload is queued. Both errors come before
// adopt, so in those cases the record has not taken over the texture and it remains the caller's.
Result<TextureRef> SDLRenderBackend::registerTexture(SDL_GPUTexture* gpu, Vector2<int> size) {
  std::lock_guard guard(m_lock);
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  SDLTextureBuffer* texture = m_textures->allocate();
  if (texture == nullptr) {
    return Error("Texture pool exhausted");
  }
  texture->setDevice(m_device);
  texture->adopt(gpu, size);
  return TextureRef{texture->poolId()};
}

// Copies the top left width x height pixels without scaling. Like any SDL blit it must be recorded
// outside a render pass. The old contents of the destination may be discarded.
void SDLRenderBackend::blitTexture(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* source,
                                   SDL_GPUTexture* destination, int width, int height) {
  SDL_GPUBlitInfo blit{};
  blit.source.texture = source;
  blit.source.w = static_cast<std::uint32_t>(width);
  blit.source.h = static_cast<std::uint32_t>(height);
  blit.destination.texture = destination;
  blit.destination.w = static_cast<std::uint32_t>(width);
  blit.destination.h = static_cast<std::uint32_t>(height);
  blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
  blit.filter = SDL_GPU_FILTER_NEAREST;
  SDL_BlitGPUTexture(commands, &blit);
}

namespace {

// A pipeline of one triangle over the viewport (window_copy.vert, no vertex input) and the
// fragment shader `fragment`, described further by `describe`. The pipeline keeps what it needs
// of its shaders.
template <typename Describe>
Result<std::unique_ptr<SDLPipeline>> viewportPipeline(SDL_GPUDevice* device, vfs::FileSystem& shaders,
                                                      const char* fragment, std::uint32_t samplers,
                                                      std::uint32_t uniformBuffers, const Describe& describe) {
  auto pipeline = std::make_unique<SDLPipeline>();
  SDLShader vertexShader;
  SDLShader fragmentShader;
  Result<Nothing> made = vertexShader.load(device, shaders, "window_copy.vert", 0, 0);
  if (made) {
    made = fragmentShader.load(device, shaders, fragment, samplers, uniformBuffers);
  }
  // Each step runs only if the one before it succeeded, and the first error is returned. The
  // shaders are locals and go away on return, so create has to happen within this function.
  if (made) {
    pipeline->setShaders(vertexShader, fragmentShader);
    describe(*pipeline);
    made = pipeline->create(device);
  }
  if (!made) {
    return made.error();
  }
  return pipeline;
}

}  // namespace

// Returns null if the pipeline for this format failed, now or earlier. The pipelines are held by
// unique_ptr, so a pointer returned before stays valid when the list grows, until shutdown clears
// it.
const SDLPipeline* SDLRenderBackend::windowCopyPipeline(SDL_GPUTextureFormat format) {
  for (const auto& [made, pipeline] : m_windowCopyPipelines) {
    if (made == format) {
      return pipeline.get();
    }
  }
  auto made = viewportPipeline(m_device, *m_shaderFileSystem, "window_copy.frag", 1, 0, [&](SDLPipeline& pipeline) {
    pipeline.setColorTarget(true);
    // The default target format is RGBA8 and a window may use another, such as BGRA8. A pipeline
    // has to match the format it draws into, hence one for each format.
    pipeline.setColorTargetFormat(format);
    pipeline.setSingleSample();
  });
  if (!made) {
    log(getLogger("gfx"), LogLevel::kWarning,
        Error("Windows are copied by blits, as the window copy's pipeline failed: {}", made.error().message()).message());
  }
  // A failure is kept as well, so the pipeline is tried once per format.
  m_windowCopyPipelines.emplace_back(format, made ? std::move(*made) : nullptr);
  return m_windowCopyPipelines.back().second.get();
}

// Made on first use and tried once per device; null means that part fills are unavailable.
const SDLPipeline* SDLRenderBackend::partFillPipeline() {
  if (m_partFillTried) {
    return m_partFillPipeline.get();
  }
  m_partFillTried = true;
  auto made = viewportPipeline(m_device, *m_shaderFileSystem, "part_fill.frag", 0, 1, [](SDLPipeline& pipeline) {
    pipeline.setFilterPreset(false);
    // Must follow setFilterPreset, which sets a stencil test of its own. The draw then passes
    // everywhere, overwrites the colour and resets the stencil to 0 in the pixels it covers.
    pipeline.setStencil(SDL_GPU_COMPAREOP_ALWAYS, SDL_GPU_STENCILOP_ZERO, 0);
  });
  if (!made) {
    log(getLogger("gfx"), LogLevel::kWarning,
        Error("Frames are drawn whole, as the pipeline that starts a frame in part failed: {}", made.error().message())
            .message());
    return nullptr;
  }
  m_partFillPipeline = std::move(*made);
  return m_partFillPipeline.get();
}

// Draws the source over the destination in a render pass of its own, so the caller must not have
// one open. An empty `parts` means the whole area; otherwise just the given rectangles are copied.
// If there is no pipeline the blit copies everything, which covers the parts too.
void SDLRenderBackend::copyToWindow(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* source,
                                    SDL_GPUTexture* destination, SDL_GPUTextureFormat format, int width,
                                    int height, std::span<const PixelRect> parts) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const SDLPipeline* pipeline = windowCopyPipeline(format);
  if (pipeline == nullptr) {
    blitTexture(commands, source, destination, width, height);
    return;
  }
  SDL_GPUColorTargetInfo target{};
  target.texture = destination;
  // A whole copy overwrites every pixel, so the old contents need not be loaded. With parts, the
  // pixels between them have to survive.
  target.load_op = parts.empty() ? SDL_GPU_LOADOP_DONT_CARE : SDL_GPU_LOADOP_LOAD;
  target.store_op = SDL_GPU_STOREOP_STORE;
  SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &target, 1, nullptr);
  if (pass == nullptr) {
    return;
  }
  // The viewport spans the full area even for parts. The scissor alone does the cutting, so each
  // source pixel lands in the same place whichever parts are drawn.
  const SDL_GPUViewport viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
  SDL_SetGPUViewport(pass, &viewport);
  pipeline->bind(pass);
  const SDL_GPUTextureSamplerBinding binding{source, m_nearestSampler.gpuSampler()};
  SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);
  const PixelRect whole{0, 0, width, height};
  const PixelRect* first = parts.empty() ? &whole : parts.data();
  for (const PixelRect& part : std::span(first, parts.empty() ? 1 : parts.size())) {
    // Keeps the scissor inside the target. In a 12 x 6 window a part from (10, 2) to (20, 9) is
    // cut to (12, 6), giving a scissor at (10, 2) of 2 x 4. Parts wholly outside are skipped.
    const PixelRect cut = intersect(part, whole);
    if (cut.empty()) {
      continue;
    }
    const SDL_Rect region{cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top};
    SDL_SetGPUScissor(pass, &region);
    // Three vertices and no vertex buffer: the vertex shader places one triangle over the
    // viewport.
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
  }
  SDL_EndGPURenderPass(pass);
}

// The lock ends with the lookup, so the pointer is good until the filter is released from the
// pool.
SDLFilter* SDLRenderBackend::filter(std::uint32_t id) const {
  std::lock_guard guard(m_lock);
  return m_filters->get(id);
}

std::uint32_t SDLRenderBackend::filterCount() const {
  std::lock_guard guard(m_lock);
  return m_filters->size();
}

// Counts queue entries and not distinct textures: two updates of one texture before a flush count
// as 2.
std::size_t SDLRenderBackend::pendingTextureUploadCount() const {
  std::lock_guard guard(m_lock);
  return m_pendingTextureUploads.size();
}

// Includes filters that were registered but have no pipelines yet.
std::size_t SDLRenderBackend::pendingFilterUpdateCount() const {
  std::lock_guard guard(m_lock);
  return m_pendingFilterUpdates.size();
}

// The back end has to be owned by a shared_ptr, as createRenderContext calls shared_from_this. If
// init fails, the local pointer is dropped and the destructor's shutdown releases what had been
// made so far.
Result<std::shared_ptr<RenderBackend>> createRenderBackend() {
  registerFilterParamsTypes();
  auto backend = std::make_shared<SDLRenderBackend>();
  if (auto initialized = backend->init(); !initialized) {
    return initialized.error();
  }
  return std::shared_ptr<RenderBackend>(std::move(backend));
}

}  // namespace fyrne::gfx
