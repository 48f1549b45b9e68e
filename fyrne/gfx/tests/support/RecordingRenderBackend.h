/*
 * Stands in for a GPU back end by holding textures in a map and logging the calls that create,
 * update or destroy them. createTexture hands out the number under which later updates, reads and
 * queries find the entry, until destroyTexture erases it. One lock covers the map, the log and the
 * filter ids. A test runs its code, drains the log with takeCalls and checks what was requested
 * since the previous drain.
 */
#pragma once

#include <cstdint>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "fyrne/gfx/detail/BasicRenderBackend.h"

namespace fyrne::gfx::testing {

// A back end without a device for the font tests: textures are copies in memory, and every
// texture call is recorded; each filter-parameter type gets a filter id of its own. Fonts work as in the real back ends (the base's font list and
// FreeType library).
class RecordingRenderBackend final : public detail::BasicRenderBackend {
public:
  enum class CallKind { kCreate, kUpdate, kDestroy };
  // For a creation the rows span the full image height and layerCount is 0; a destruction carries
  // only the texture reference, with the rest zero, empty or kPixelFormatNone.
  struct Call {
    CallKind kind = CallKind::kCreate;
    TextureRef texture;
    std::uint32_t firstRow = 0;
    std::uint32_t rowCount = 0;
    std::uint32_t layerCount = 0;
    Vector2<int> size;
    std::int32_t format = kPixelFormatNone;
  };

  RecordingRenderBackend() { (void)initFontLibrary(); }
  ~RecordingRenderBackend() override { shutdownFonts(); }

  void shutdown() override { shutdownFonts(); }
  std::string_view name() const override { return "Recording"; }
  bool isValid() const override { return true; }
  Result<std::unique_ptr<RenderContext>> createRenderContext(SDL_Window*) override { return Error("Not supported"); }
  // One id per parameter type, counted from 1 in the order of the first requests.
  Result<std::uint32_t> registerFilter(TypeId paramsType) override {
    std::lock_guard guard(m_lock);
    // The candidate id is computed before insertion, so with two types known a third gets 3. For a
    // known type try_emplace changes nothing, and since entries are not removed, its id stays the
    // same.
    auto [it, added] = m_filters.try_emplace(paramsType, static_cast<std::uint32_t>(m_filters.size() + 1));
    return it->second;
  }

  Result<TextureRef> createTexture(const ImageDataRef& image) override {
    std::lock_guard guard(m_lock);
    // Incrementing first makes the first reference 1, which keeps 0 free for the "no texture" case
    // in destroyTexture. Numbers are not reused after a destruction, so an old reference cannot
    // reach a newer texture.
    const TextureRef texture{++m_lastTexture};
    m_textures[texture.value] = Texture{copyOf(image), image.size, image.format, 0};
    m_calls.push_back({CallKind::kCreate, texture, 0, static_cast<std::uint32_t>(image.size.y), 0, image.size,
                       image.format});
    return texture;
  }
  Result<Nothing> updateTextureRows(TextureRef texture, const ImageDataRef& image, std::uint32_t firstRow,
                                    std::uint32_t rowCount, std::uint32_t layerCount) override {
    std::lock_guard guard(m_lock);
    // Logged before the lookup, so an update of an unknown texture still appears in the log
    // although the call returns an error.
    m_calls.push_back({CallKind::kUpdate, texture, firstRow, rowCount, layerCount, image.size, image.format});
    auto it = m_textures.find(texture.value);
    if (it == m_textures.end()) {
      return Error("Invalid texture");
    }
    // The whole image replaces the stored one, including its size and format; firstRow and
    // rowCount only go into the log and do not limit what is copied.
    it->second = Texture{copyOf(image), image.size, image.format, layerCount};
    return {};
  }
  Result<Nothing> updateTexture(TextureRef texture, const ImageDataRef& image) override {
    return updateTextureRows(texture, image, 0, static_cast<std::uint32_t>(image.size.y), 0);
  }
  Result<Nothing> readTexture(TextureRef texture, Image& destination) override {
    std::lock_guard guard(m_lock);
    auto it = m_textures.find(texture.value);
    if (it == m_textures.end()) {
      return Error("Invalid texture");
    }
    destination.format = it->second.format;
    destination.resize(it->second.size);
    destination.pixels = it->second.pixels;
    // Set after the pixels are assigned, because that assignment may reallocate the vector and
    // leave an earlier pointer dangling.
    destination.data = destination.pixels.data();
    return {};
  }
  void destroyTexture(TextureRef texture) override {
    // Reference 0 is ignored and leaves no log entry. An unknown non-zero reference is logged, and
    // the erase then does nothing.
    if (texture.value == 0) {
      return;
    }
    std::lock_guard guard(m_lock);
    m_calls.push_back({CallKind::kDestroy, texture, 0, 0, 0, {}, kPixelFormatNone});
    m_textures.erase(texture.value);
  }
  Vector2<int> textureSize(TextureRef texture) const override {
    std::lock_guard guard(m_lock);
    auto it = m_textures.find(texture.value);
    return it != m_textures.end() ? it->second.size : Vector2<int>{};
  }
  std::uint32_t textureLayerCount(TextureRef texture) const override {
    std::lock_guard guard(m_lock);
    auto it = m_textures.find(texture.value);
    return it != m_textures.end() ? it->second.layerCount : 0U;
  }
  std::int32_t textureFormat(TextureRef texture) const override {
    std::lock_guard guard(m_lock);
    auto it = m_textures.find(texture.value);
    return it != m_textures.end() ? it->second.format : kPixelFormatNone;
  }
  int maxTextureSide() const override { return kMaxTextureSide; }
  RenderBackendDebugInfo debugInfo() const override { return {}; }

  // The calls recorded so far, and forgets them.
  std::vector<Call> takeCalls() {
    std::lock_guard guard(m_lock);
    return std::exchange(m_calls, {});
  }

private:
  struct Texture {
    std::vector<std::uint8_t> pixels;
    Vector2<int> size;
    std::int32_t format = kPixelFormatNone;
    std::uint32_t layerCount = 0;
  };

  // Copies stride times height bytes, so a stride of 16 with 4 rows gives 64. A negative height
  // counts as 0, and an empty image returns early without touching its data pointer.
  static std::vector<std::uint8_t> copyOf(const ImageDataRef& image) {
    const std::size_t bytes = static_cast<std::size_t>(image.rowStride()) * static_cast<std::size_t>(std::max(image.size.y, 0));
    return bytes == 0 ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(image.data, image.data + bytes);
  }

  std::uint32_t m_lastTexture = 0;
  std::map<std::uint32_t, Texture> m_textures;  // by TextureRef::value
  std::map<TypeId, std::uint32_t> m_filters;
  std::vector<Call> m_calls;
};

}  // namespace fyrne::gfx::testing
