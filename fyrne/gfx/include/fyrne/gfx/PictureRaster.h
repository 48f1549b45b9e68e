#pragma once

#include <span>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

class SvgPicture;
struct Image;

// Clears `image` (format kPixelFormatRGBA8, its size already set) and draws the pictures into it
// in order, each with its top-left corner at the origin and scaled by `scale`. The result is
// straight (not premultiplied) R, G, B, A bytes; a pixel with alpha 0 is all zero. Fails when
// cairo refuses the image as a target or a picture fails to draw; the image then holds no
// usable picture.
Result<Nothing> drawPictures(std::span<const SvgPicture> pictures, Vector2<float> scale, Image& image);

}  // namespace fyrne::gfx
