#pragma once

#include <cstdint>
#include <memory>

#include "fyrne/gfx/SvgPicture.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

class RenderBackend;

// Rasterises SVG pictures on the CPU into a texture of the render back end. The scene is the
// list of pictures added, each drawn at the origin in its natural size, scaled by the content
// scale; the raster is drawn again only when the size, the scale or the content changed, and
// uploaded on every render. Used by one thread at a time; shared by its owners.
class TvgCanvas {
public:
  TvgCanvas();
  ~TvgCanvas();
  TvgCanvas(const TvgCanvas&) = delete;
  TvgCanvas& operator=(const TvgCanvas&) = delete;

  // Appends a picture to the scene and marks the content changed.
  void addPicture(SvgPicture picture);
  // The next render draws the scene again.
  void markContentChanged() noexcept;

  // The texture that shows the scene at `size` (logical units) times `scale`: `texture` updated,
  // or a new texture when `texture` is 0 (0 again when the back end refuses it; the next call
  // retries). A size with a side below 1 returns `texture` untouched.
  TextureRef render(RenderBackend& backend, TextureRef texture, Vector2<int> size, Vector2<float> scale);

  // How many times the scene was rasterised.
  std::uint64_t rasterCount() const noexcept;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::gfx
