#pragma once

#include <cstdint>
#include <string>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/detail/IdPool.h"

namespace fyrne::gfx {

// One texture of the back end's pool with its staged pixel data. Setting an image or rows only
// stages bytes in a transfer buffer; upload() (re)creates the GPU texture when needed and copies
// the staged rows on its own command buffer. Only one staging per upload.
class SDLTextureBuffer : public fyrne::detail::BasicPoolable<SDLTextureBuffer> {
public:
  static constexpr int kMaxSide = 4096;

  void setDevice(SDL_GPUDevice* device) noexcept { m_device = device; }
  // Takes a whole image; the texture is re-created when size or format changed or it was layered.
  void setImage(const ImageDataRef& image);
  // Takes rows firstRow .. firstRow + rowCount - 1 of an image of layerCount layers stacked
  // vertically; a texture of another shape is re-created from the whole image.
  void setRows(const ImageDataRef& image, std::uint32_t firstRow, std::uint32_t rowCount, std::uint32_t layerCount);
  // Treats an existing RGBA texture as this slot's own.
  void adopt(SDL_GPUTexture* texture, Vector2<int> size);
  // With mip levels, generated at each upload (the default), or the first level only.
  void setMipmapped(bool mipmapped);
  Result<Nothing> upload();
  // Reads mip level 0 back, every layer stacked vertically.
  Result<Nothing> download(Image& destination) const;
  // Hands the texture and the staged data back to the device.
  void releaseGpu();
  void onPoolRelease();

  std::uint32_t byteSize() const noexcept;
  Vector2<int> size() const noexcept { return m_size; }
  std::uint32_t layerCount() const noexcept { return m_layerCount; }
  std::int32_t format() const noexcept { return m_format; }
  std::uint32_t mipLevels() const noexcept { return m_mipLevels; }
  SDL_GPUTexture* gpuTexture() const noexcept { return m_gpuTexture; }
  bool hasStagedData() const noexcept { return m_textureTransferBuffer != nullptr; }

  // Makes the next staging fail as if the transfer buffer could not be created.
  static void failNextStagingForTesting();

private:
  void stage(const ImageDataRef& rows);
  void releaseStaged();
  std::uint32_t byteStride() const noexcept { return static_cast<std::uint32_t>(m_size.x) * bytesPerPixel(m_format); }

  SDL_GPUTexture* m_gpuTexture = nullptr;
  SDL_GPUDevice* m_device = nullptr;
  bool m_dirty = false;
  Vector2<int> m_size;
  std::uint32_t m_layerCount = 0;
  std::int32_t m_format = kPixelFormatNone;
  SDL_GPUTransferBuffer* m_textureTransferBuffer = nullptr;
  std::uint32_t m_updateFirstRow = 0;
  std::uint32_t m_updateRowCount = 0;
  std::uint32_t m_rowStride = 0;
  std::uint32_t m_mipLevels = 1;
  bool m_mipmapped = true;
  // SDL's error text of a staging that failed; reported by the next upload.
  std::string m_stagingError;
};

}  // namespace fyrne::gfx
