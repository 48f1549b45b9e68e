// A font pattern of ours never destroyed, after an SVG document with text was drawn. Drawing
// leaves fontconfig's configuration and Pango's patterns behind for the life of the process, which
// the graphics module keeps out of the leak check (RsvgLibrary.cpp) without a suppression; our
// pattern must be reported.

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <span>
#include <string_view>
#include <thread>

#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/PictureRaster.h"
#include "fyrne/gfx/SvgPicture.h"

namespace {

constexpr const char* kText = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="24">
<text x="2" y="18" font-family="DejaVu Sans" font-size="14">Text</text></svg>)";

[[gnu::noinline]] void asksForAFontAndForgetsThePattern() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  FcDefaultSubstitute(pattern);
}

}  // namespace

int main() {
  auto picture = fyrne::gfx::SvgPicture::load(kText);
  if (!picture) {
    const std::string_view message = picture.error().message();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return 2;
  }
  fyrne::gfx::Image image;
  image.format = fyrne::gfx::kPixelFormatRGBA8;
  image.resize({64, 24});
  if (auto drawn = fyrne::gfx::drawPictures(std::span(&*picture, 1), {1, 1}, image); !drawn) {
    const std::string_view message = drawn.error().message();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    return 2;
  }
  std::thread(asksForAFontAndForgetsThePattern).join();
  return 0;
}
