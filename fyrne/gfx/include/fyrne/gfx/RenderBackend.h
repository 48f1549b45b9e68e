#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/RenderBackendDebugInfo.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/TextureRef.h"

struct SDL_Window;
struct FT_LibraryRec_;

namespace fyrne::gfx {

namespace detail {
class FontEntry;
}

// The largest width or height of a texture on the SDL back end; the other back ends answer the
// same, so code that sizes textures behaves alike on every host.
inline constexpr int kMaxTextureSide = 4096;

// The process-wide render back end: owns the graphics device, the textures, the fonts and the
// filters, and makes the drawing context of each window. Always owned through a shared
// pointer: operations that hand out objects bound to the back end take a strong reference from
// the back end's weak self reference. Texture, font and filter operations may be called from
// any thread.
class RenderBackend : public std::enable_shared_from_this<RenderBackend> {
public:
  RenderBackend();
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;
  virtual ~RenderBackend();

  // Releases the device and every GPU resource.
  virtual void shutdown() = 0;
  virtual std::string_view name() const = 0;
  virtual bool isValid() const = 0;
  // The drawing context of a native window.
  virtual Result<std::unique_ptr<RenderContext>> createRenderContext(SDL_Window* window) = 0;
  // The filter id (1..64) for a filter-parameter type; one filter per type.
  virtual Result<std::uint32_t> registerFilter(TypeId paramsType) = 0;

  // Textures: a handle for an image (its pixels are uploaded with the next frame).
  virtual Result<TextureRef> createTexture(const ImageDataRef& image) = 0;
  // Uploads rows of an image of layers stacked vertically (each layer image.size.y / layerCount
  // rows high) into a layered texture, which is (re)created when its shape changes.
  virtual Result<Nothing> updateTextureRows(TextureRef texture, const ImageDataRef& image, std::uint32_t firstRow,
                                            std::uint32_t rowCount, std::uint32_t layerCount) = 0;
  // Uploads a whole image, (re)creating the texture when its shape changes.
  virtual Result<Nothing> updateTexture(TextureRef texture, const ImageDataRef& image) = 0;
  // Reads mip level 0 of a texture back, every layer stacked vertically, into an image of the
  // texture's format.
  virtual Result<Nothing> readTexture(TextureRef texture, Image& destination) = 0;
  // Releases a texture after the next submitted frame; its handle becomes free then.
  virtual void destroyTexture(TextureRef texture) = 0;
  virtual Vector2<int> textureSize(TextureRef texture) const = 0;
  // 0 for a plain 2D texture.
  virtual std::uint32_t textureLayerCount(TextureRef texture) const = 0;
  virtual std::int32_t textureFormat(TextureRef texture) const = 0;
  // The largest width or height createTexture accepts.
  virtual int maxTextureSide() const = 0;

  // Fonts.
  virtual Result<FontRef> loadFont(std::span<const std::uint8_t> data) = 0;
  virtual void setDefaultFont(FontRef font) = 0;
  // An empty reference (index 0) is first replaced by the default font.
  virtual detail::FontEntry* resolveFont(FontRef& font) = 0;
  virtual FontRef findFont(std::string_view name) = 0;
  virtual void releaseFont(FontRef font) = 0;
  virtual FontRef selectFontForText(std::string_view text) = 0;
  // A font installed on the system that has a character `font` lacks, matched to the text's
  // OpenType weight and slant (a colour font first with preferColour); null when no installed
  // font has it. Back ends without fonts have none.
  virtual detail::FontEntry* fallbackFont(const detail::FontEntry& font, char32_t codePoint, int weight, bool italic,
                                          bool preferColour) {
    (void)font, (void)codePoint, (void)weight, (void)italic, (void)preferColour;
    return nullptr;
  }
  virtual FT_LibraryRec_* fontLibrary() const = 0;

  virtual RenderBackendDebugInfo debugInfo() const = 0;

private:
  // Lives exactly as long as the back end; objects may watch it through a weak pointer.
  std::shared_ptr<char> m_lifetime;
};

// The no-op back end for hosts without video. The caller registers the filter-parameter types.
std::shared_ptr<RenderBackend> createDummyRenderBackend();

}  // namespace fyrne::gfx
