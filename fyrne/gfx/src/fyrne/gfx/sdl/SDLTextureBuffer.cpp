/*
 * Moves pixels between CPU images and one GPU texture in two steps. setImage() and setRows()
 * record the shape and copy pixels into a transfer buffer through stage(); upload() then creates
 * the texture if m_dirty asks for it, and submits the copy. Because stage() returns nothing, its
 * failure waits in m_stagingError for the next upload(). A layer count of 0 marks a plain 2D
 * texture, 1 or more an array. download() reads the GPU texture back and waits for the result.
 */
#include "fyrne/gfx/sdl/SDLTextureBuffer.h"

#include <SDL3/SDL_error.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "fyrne/Assert.h"

namespace fyrne::gfx {

namespace {
// Shared by the whole process, not kept per texture: the next stage() on whichever buffer comes
// first uses it up.
std::atomic<bool> g_failNextStaging{false};

// Runs a command buffer to completion.
Result<Nothing> submitAndWait(SDL_GPUDevice* device, SDL_GPUCommandBuffer* commands) {
  SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
  if (fence == nullptr) {
    return Error("Failed to submit texture: {}", SDL_GetError());
  }
  SDL_WaitForGPUFences(device, true, &fence, 1);
  SDL_ReleaseGPUFence(device, fence);
  return {};
}
}  // namespace

void SDLTextureBuffer::failNextStagingForTesting() { g_failNextStaging = true; }

void SDLTextureBuffer::setMipmapped(bool mipmapped) {
  // Mipmapping fixes the level count and usage at creation, so a change needs a new texture;
  // setting the same value again costs nothing.
  if (mipmapped != m_mipmapped) {
    m_mipmapped = mipmapped;
    m_dirty = true;
  }
}

void SDLTextureBuffer::setImage(const ImageDataRef& image) {
  FYRNE_ASSERT(m_device != nullptr, "false");
  // An equal shape keeps the GPU texture and only replaces its pixels. A nonzero layer count means
  // the present texture is an array, which can't be reused as a plain one.
  if (m_gpuTexture == nullptr || image.size != m_size || image.format != m_format || m_layerCount != 0) {
    m_dirty = true;
    m_layerCount = 0;
    m_size = image.size;
    m_format = image.format;
  }
  m_updateFirstRow = 0;
  if (image.data != nullptr && image.size.x > 0 && image.size.y > 0) {
    stage(image);
  }
}

void SDLTextureBuffer::setRows(const ImageDataRef& image, std::uint32_t firstRow, std::uint32_t rowCount,
                               std::uint32_t layerCount) {
  FYRNE_ASSERT(m_device != nullptr, "false");
  FYRNE_ASSERT(layerCount >= 1U);
  // The image holds its layers stacked from top to bottom: 64 x 192 with 3 layers gives layers of
  // 64 x 64.
  const Vector2<int> layerSize{image.size.x, image.size.y / static_cast<int>(layerCount)};
  if (m_gpuTexture != nullptr && layerSize == m_size && image.format == m_format && layerCount == m_layerCount) {
    // Staging again would drop the rows that still wait for upload(), so partial updates may not
    // be queued twice.
    FYRNE_ASSERT(m_textureTransferBuffer == nullptr, "Only one update per frame allowed");
    m_updateFirstRow = firstRow;
    FYRNE_ASSERT(firstRow + rowCount <= static_cast<uint32_t>(image.size.y));
    if (rowCount > 0 && image.data != nullptr) {
      stage(image.rows(firstRow, rowCount));
    }
    return;
  }
  // A new texture has no earlier contents to keep, so the whole image is staged and the given row
  // range is ignored.
  m_dirty = true;
  m_layerCount = layerCount;
  m_format = image.format;
  m_size = layerSize;
  m_updateFirstRow = 0;
  if (image.data != nullptr && image.size.x > 0 && image.size.y > 0) {
    stage(image);
  }
}

void SDLTextureBuffer::adopt(SDL_GPUTexture* texture, Vector2<int> size) {
  FYRNE_ASSERT(m_device != nullptr, "false");
  // The old texture must go before the handle is overwritten. This call may also set m_dirty,
  // which is why the flag is cleared afterwards; otherwise the next upload() would replace the
  // adopted texture.
  releaseGpu();
  m_gpuTexture = texture;
  m_size = size;
  m_format = kPixelFormatRGBA8;
  m_layerCount = 0;
  m_dirty = false;
}

void SDLTextureBuffer::stage(const ImageDataRef& rows) {
  // Pixels staged earlier but not yet uploaded are dropped here, so the last setImage() before an
  // upload() wins.
  releaseStaged();
  m_stagingError.clear();
  m_rowStride = rows.rowStride();
  FYRNE_ASSERT(m_rowStride != 0U);
  const unsigned long long byteCount = static_cast<unsigned long long>(m_rowStride) * static_cast<unsigned>(rows.size.y);
  FYRNE_ASSERT(byteCount % byteStride() == 0U, "data.size() % byteStride() == 0U");
  m_updateRowCount = static_cast<std::uint32_t>(byteCount / m_rowStride);

  SDL_GPUTransferBuffer* buffer = nullptr;
  // The exchange reads and clears the flag in one step, so exactly one staging attempt fails for
  // each request.
  if (g_failNextStaging.exchange(false)) {
    SDL_SetError("Transfer buffer refused for testing");
  } else {
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = static_cast<std::uint32_t>(byteCount);
    buffer = SDL_CreateGPUTransferBuffer(m_device, &info);
  }
  void* mapped = buffer != nullptr ? SDL_MapGPUTransferBuffer(m_device, buffer, false) : nullptr;
  if (mapped == nullptr) {
    // Nothing is staged; the next upload reports why.
    m_stagingError = SDL_GetError();
    if (buffer != nullptr) {
      SDL_ReleaseGPUTransferBuffer(m_device, buffer);
    }
    m_updateRowCount = 0;
    return;
  }
  // After this copy the caller's pixels are no longer needed, even though the upload comes later.
  std::memcpy(mapped, rows.data, static_cast<std::size_t>(byteCount));
  SDL_UnmapGPUTransferBuffer(m_device, buffer);
  m_textureTransferBuffer = buffer;
}

Result<Nothing> SDLTextureBuffer::upload() {
  FYRNE_ASSERT(m_device != nullptr, "false");
  const bool hasSize = m_size.x > 0 && m_size.y > 0;
  // A texture without pixels has nothing to create; it stays dirty until it gets a size.
  if (m_dirty && hasSize) {
    if (m_gpuTexture != nullptr) {
      SDL_ReleaseGPUTexture(m_device, m_gpuTexture);
      m_gpuTexture = nullptr;
    }
    m_dirty = false;
    FYRNE_ASSERT(m_format == kPixelFormatR8 || m_format == kPixelFormatRGBA8, "false");
    if (std::max(m_size.x, m_size.y) > kMaxSide) {
      return Error("Texture size exceeds maximum in at least one dimension");
    }
    // Levels stop while the smaller side is still at least 2 pixels: for 256 x 64, bit_width(64)
    // is 7, which gives 6 levels, the last 8 x 2. A side of 1 would compute 0 levels, hence the
    // guard; arrays get a single level.
    const int smaller = std::min(m_size.x, m_size.y);
    m_mipLevels = m_mipmapped && m_layerCount == 0 && smaller >= 2
                      ? static_cast<std::uint32_t>(std::bit_width(static_cast<unsigned>(smaller)) - 1)
                      : 1U;
    SDL_GPUTextureCreateInfo info{};
    info.type = m_layerCount == 0 ? SDL_GPU_TEXTURETYPE_2D : SDL_GPU_TEXTURETYPE_2D_ARRAY;
    info.format =
        m_format == kPixelFormatR8 ? SDL_GPU_TEXTUREFORMAT_R8_UNORM : SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    // SDL fills the smaller levels by rendering into them, so a mipmapped texture must also be a
    // colour target.
    info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | (m_mipLevels > 1 ? SDL_GPU_TEXTUREUSAGE_COLOR_TARGET : 0U);
    info.width = static_cast<std::uint32_t>(m_size.x);
    info.height = static_cast<std::uint32_t>(m_size.y);
    info.layer_count_or_depth = std::max(m_layerCount, 1U);
    info.num_levels = m_mipLevels;
    info.sample_count = SDL_GPU_SAMPLECOUNT_1;
    m_gpuTexture = SDL_CreateGPUTexture(m_device, &info);
    if (m_gpuTexture == nullptr) {
      return Error("Failed to create texture: {}", SDL_GetError());
    }
  }
  // Checked after creation, so the texture exists in its new shape even when its pixels could not
  // be staged. Clearing the text makes the error appear once.
  if (!m_stagingError.empty()) {
    const Error error("Failed to stage texture data: {}", m_stagingError);
    m_stagingError.clear();
    return error;
  }
  // Having nothing staged is no error: a texture without data is created empty, and an unchanged
  // one is left alone.
  if (m_textureTransferBuffer == nullptr) {
    return {};
  }
  FYRNE_ASSERT(m_gpuTexture != nullptr);
  if (!hasSize) {
    return Error("Can't update zero-size texture");
  }
  const std::uint32_t layerHeight = static_cast<std::uint32_t>(m_size.y);
  // Rows count through all layers, so 3 layers of 64 rows accept a first row from 0 to 191.
  if (m_updateFirstRow >= layerHeight * std::max(m_layerCount, 1U)) {
    return Error("Update region is beyond texture size");
  }
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(m_device);
  if (commands == nullptr) {
    return Error("Failed to acquire command buffer: {}", SDL_GetError());
  }
  SDL_GPUCopyPass* pass = SDL_BeginGPUCopyPass(commands);
  if (m_layerCount == 0) {
    // A plain texture is staged only by setImage(), which sets the first row to 0, so the region
    // can start at the top.
    SDL_GPUTextureTransferInfo source{m_textureTransferBuffer, 0, static_cast<std::uint32_t>(m_size.x), 0};
    SDL_GPUTextureRegion region{};
    region.texture = m_gpuTexture;
    region.w = static_cast<std::uint32_t>(m_size.x);
    region.h = m_updateRowCount;
    region.d = 1;
    SDL_UploadToGPUTexture(pass, &source, &region, false);
  } else {
    std::uint32_t row = m_updateFirstRow;
    const std::uint32_t end = m_updateFirstRow + m_updateRowCount;
    // A row range may cross layers, and each copy can reach only one. With layers of 64 rows,
    // first row 50 and 100 rows, the loop copies 14 rows to layer 0, 64 to layer 1 and 22 to layer
    // 2, reading from staged rows 0, 14 and 78.
    while (row < end) {
      const std::uint32_t destLayer = row / layerHeight;
      FYRNE_ASSERT(destLayer < m_layerCount, "destLayer < m_layerCount");
      const std::uint32_t destRow = row % layerHeight;
      const std::uint32_t count = std::min(end - row, layerHeight - destRow);
      SDL_GPUTextureTransferInfo source{m_textureTransferBuffer, (row - m_updateFirstRow) * m_rowStride,
                                        static_cast<std::uint32_t>(m_size.x), count};
      SDL_GPUTextureRegion region{};
      region.texture = m_gpuTexture;
      region.layer = destLayer;
      region.y = destRow;
      region.w = static_cast<std::uint32_t>(m_size.x);
      region.h = count;
      region.d = 1;
      SDL_UploadToGPUTexture(pass, &source, &region, false);
      row += count;
    }
  }
  SDL_EndGPUCopyPass(pass);
  // SDL puts off freeing a transfer buffer until the commands using it are done, so it can be
  // released before the submit. It also clears the way for the next setRows().
  releaseStaged();
  // SDL allows this only outside a pass, and the full-size level must be copied first because the
  // others are made from it.
  if (m_mipLevels > 1) {
    SDL_GenerateMipmapsForGPUTexture(commands, m_gpuTexture);
  }
  if (!SDL_SubmitGPUCommandBuffer(commands)) {
    return Error("Failed to submit texture: {}", SDL_GetError());
  }
  return {};
}

Result<Nothing> SDLTextureBuffer::download(Image& destination) const {
  if (m_gpuTexture == nullptr || m_device == nullptr) {
    return Error("Texture has no GPU data");
  }
  const std::uint32_t layers = std::max(m_layerCount, 1U);
  // Layer n starts at n * layerBytes, so the result is the same vertical stack of layers that
  // setRows() takes.
  const std::uint32_t layerBytes = byteStride() * static_cast<std::uint32_t>(m_size.y);
  SDL_GPUTransferBufferCreateInfo info{};
  info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
  info.size = layerBytes * layers;
  SDL_GPUTransferBuffer* buffer = SDL_CreateGPUTransferBuffer(m_device, &info);
  if (buffer == nullptr) {
    return Error("Failed to read texture: {}", SDL_GetError());
  }
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(m_device);
  if (commands == nullptr) {
    SDL_ReleaseGPUTransferBuffer(m_device, buffer);
    return Error("Failed to acquire command buffer: {}", SDL_GetError());
  }
  SDL_GPUCopyPass* pass = SDL_BeginGPUCopyPass(commands);
  for (std::uint32_t layer = 0; layer < layers; ++layer) {
    SDL_GPUTextureRegion region{};
    region.texture = m_gpuTexture;
    region.layer = layer;
    region.w = static_cast<std::uint32_t>(m_size.x);
    region.h = static_cast<std::uint32_t>(m_size.y);
    region.d = 1;
    SDL_GPUTextureTransferInfo target{buffer, layer * layerBytes, static_cast<std::uint32_t>(m_size.x), 0};
    SDL_DownloadFromGPUTexture(pass, &region, &target);
  }
  SDL_EndGPUCopyPass(pass);
  // The transfer buffer holds the pixels only once the GPU has finished, so mapping has to wait
  // for the fence.
  if (auto done = submitAndWait(m_device, commands); !done) {
    SDL_ReleaseGPUTransferBuffer(m_device, buffer);
    return done;
  }
  const void* mapped = SDL_MapGPUTransferBuffer(m_device, buffer, false);
  if (mapped == nullptr) {
    SDL_ReleaseGPUTransferBuffer(m_device, buffer);
    return Error("Failed to read texture: {}", SDL_GetError());
  }
  // The destination is untouched by every error return above. It must be resized before the copy,
  // whose length comes from its pixel storage.
  destination.format = m_format;
  destination.resize({m_size.x, m_size.y * static_cast<int>(layers)});
  std::memcpy(destination.data, mapped, destination.pixels.size());
  SDL_UnmapGPUTransferBuffer(m_device, buffer);
  SDL_ReleaseGPUTransferBuffer(m_device, buffer);
  return {};
}

void SDLTextureBuffer::releaseStaged() {
  if (m_textureTransferBuffer != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUTransferBuffer(m_device, m_textureTransferBuffer);
  }
  m_textureTransferBuffer = nullptr;
}

void SDLTextureBuffer::releaseGpu() {
  if (m_gpuTexture != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUTexture(m_device, m_gpuTexture);
    // The shape stays: a later upload re-creates the texture (empty unless data is set again).
    m_dirty = true;
  }
  m_gpuTexture = nullptr;
  releaseStaged();
}

void SDLTextureBuffer::onPoolRelease() {
  // Has to run while m_device is still set, since the SDL release calls need it. It may also mark
  // the texture dirty, so m_dirty is reset after it.
  releaseGpu();
  m_device = nullptr;
  m_dirty = false;
  m_size = {};
  m_layerCount = 0;
  m_format = kPixelFormatNone;
  m_updateFirstRow = 0;
  m_updateRowCount = 0;
  m_rowStride = 0;
  m_mipLevels = 1;
  m_stagingError.clear();
}

std::uint32_t SDLTextureBuffer::byteSize() const noexcept {
  // Counts the full-size level of all layers; smaller mip levels are not included.
  return byteStride() * static_cast<std::uint32_t>(m_size.y) * std::max(m_layerCount, 1U);
}

}  // namespace fyrne::gfx
