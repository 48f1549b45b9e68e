#include <fyrne/Path.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/events/ResourceLoadedEvent.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/EventLog.h"
#include "support/PictureFiles.h"
#include "support/TempFolder.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"

namespace fyrne::gui {
namespace {

using testing::prop;
using Rgba = gfx::Color4<int>;
constexpr TagId kContainerTag = static_cast<TagId>(StringId{"container"}.value);
constexpr TagId kImgTag = static_cast<TagId>(StringId{"img"}.value);
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Pictures and painted boxes in the main window of the started host, over a white root, read
// back from the window's layer; every frame checked is kept as a screenshot.
class PictureWindowTest : public testing::WindowHostTest {
protected:
  void SetUp() override {
    WindowHostTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    root().setProp(prop("fillColor"), Any(gfx::Color4<float>{1, 1, 1, 1}));
  }

  struct Probe {
    int x;
    int y;
    Rgba expected;
  };
  // One frame, saved as "<name>.png"; every probe within 2/255 per channel.
  void expectPixels(const std::string& name, const std::vector<Probe>& probes) {
    frame();
    const gfx::Image image = readLayer1();
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_TRUE(gfx::testing::saveImageScreenshot(image, "gui-pictures-" + name));
    for (const Probe& probe : probes) {
      const Rgba actual = pixel(image, probe.x, probe.y);
      const bool close = std::abs(actual.r - probe.expected.r) <= 2 && std::abs(actual.g - probe.expected.g) <= 2 &&
                         std::abs(actual.b - probe.expected.b) <= 2 && std::abs(actual.a - probe.expected.a) <= 2;
      EXPECT_TRUE(close) << name << " at (" << probe.x << ", " << probe.y << "): " << actual.r << " " << actual.g << " "
                         << actual.b << " " << actual.a << ", expected " << probe.expected.r << " " << probe.expected.g
                         << " " << probe.expected.b << " " << probe.expected.a;
    }
  }

  Element container(float x, float y, float width, float height, const Element& parent = {}) {
    return addBox(kContainerTag, x, y, width, height, parent);
  }
  static void clipRounded(Element& element, float radius) {
    element.setProp(prop("borderRadius"), Any(radius));
    element.setProp(prop("overflow"), Any(Overflow::kHidden));
  }

  vfs::test::TempFolder files;
};

// A radius of 16 on three corners and 0 on the bottom right: the painted box and the clip of a
// child that covers it both round the three corners and keep the fourth square.
TEST_F(PictureWindowTest, RoundedCornersShapeTheBoxAndClipItsChildren) {
  Element painted = container(20, 20, 100, 60);
  painted.setProp(prop("borderRadius"), Any(16.0f));
  painted.setProp(prop("borderRadiusBottomRight"), Any(0.0f));
  painted.setProp(prop("fillColor"), Any(gfx::Color4<float>{0, 0, 1, 1}));
  // Inside corner pixels lie outside a radius of 16 (about 20 points from the arc's centre).
  const auto corners = [](int x0, int y0, Rgba fill) {
    return std::vector<Probe>{
        {x0 + 1, y0 + 1, kWhite},   {x0 + 98, y0 + 1, kWhite},  {x0 + 1, y0 + 58, kWhite},
        {x0 + 98, y0 + 58, fill},   {x0 + 50, y0 + 1, fill},    {x0 + 1, y0 + 30, fill},
        {x0 + 50, y0 + 30, fill},   {x0 + 16, y0 + 16, fill},
    };
  };
  expectPixels("rounded-box", corners(20, 20, kBlue));

  painted.removeFromParent();
  Element clipping = container(20, 20, 100, 60);
  clipRounded(clipping, 16.0f);
  clipping.setProp(prop("borderRadiusBottomRight"), Any(0.0f));
  Element child = container(0, 0, 100, 60, clipping);
  child.setProp(prop("fillColor"), Any(gfx::Color4<float>{0, 1, 0, 1}));
  expectPixels("rounded-clip", corners(20, 20, kGreen));
}

// Two rounded clipping containers, the inner one reaching past the outer's right side: the
// grandchild shows only in their intersection, with the outer's right corners and the inner's
// left corners rounded.
TEST_F(PictureWindowTest, NestedRoundedContainersClipToTheirIntersection) {
  Element outer = container(20, 20, 120, 80);
  clipRounded(outer, 20.0f);
  Element inner = container(60, 0, 120, 80, outer);
  clipRounded(inner, 20.0f);
  Element grandchild = container(0, 0, 120, 80, inner);
  grandchild.setProp(prop("fillColor"), Any(gfx::Color4<float>{0, 1, 0, 1}));
  // The intersection spans x 80..140 and y 20..100.
  expectPixels("nested-clips", {
                                   {110, 60, kGreen},
                                   {110, 21, kGreen},
                                   {110, 98, kGreen},
                                   {150, 60, kWhite},   // the inner's part beyond the outer
                                   {70, 60, kWhite},    // the outer's part before the inner
                                   {81, 21, kWhite},    // the inner's rounded top left
                                   {81, 98, kWhite},    // the inner's rounded bottom left
                                   {138, 21, kWhite},   // the outer's rounded top right
                                   {138, 98, kWhite},   // the outer's rounded bottom right
                                   {81, 60, kGreen},
                                   {138, 60, kGreen},
                               });
}

// A 2 x 2 picture (red, green over blue, black) shown at 100 x 100: each quarter shows its
// pixel; a red colour tints it; a colour of alpha 0 draws nothing.
TEST_F(PictureWindowTest, AnImageShowsItsPixelsTintedByItsColour) {
  const std::vector<std::uint8_t> samples{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255};
  files.write("quarters.png", testing::pngFile(2, 2, testing::kPngRgba, 8, samples));
  Element image = addBox(kImgTag, 20, 20, 100, 100);
  image.setProp(prop("path"), Any(Path(std::string(files.path("quarters.png").text()))));
  testing::EventLog log;
  int loaded = 0;
  log.listen<events::ResourceLoadedEvent>(image, [&loaded](const events::GuiEvent&) { ++loaded; });
  for (int attempt = 0; attempt < 500 && loaded == 0; ++attempt) {
    frame();
  }
  ASSERT_EQ(log.take(), std::vector<std::string>{"ResourceLoadedEvent " + image.id()});

  // Near the picture's corners the sampling clamps to one pixel, whatever the filtering.
  const auto quarters = [](Rgba topLeft, Rgba topRight, Rgba bottomLeft, Rgba bottomRight) {
    return std::vector<Probe>{{22, 22, topLeft}, {117, 22, topRight}, {22, 117, bottomLeft}, {117, 117, bottomRight},
                              {10, 10, kWhite},  {125, 60, kWhite}};
  };
  expectPixels("image", quarters(kRed, kGreen, kBlue, kBlack));
  image.setProp(prop("color"), Any(gfx::Color4<float>{1, 0, 0, 1}));
  expectPixels("image-tinted", quarters(kRed, kBlack, kBlack, kBlack));
  image.setProp(prop("color"), Any(gfx::Color4<float>{1, 1, 1, 0}));
  expectPixels("image-transparent", quarters(kWhite, kWhite, kWhite, kWhite));
}

}  // namespace
}  // namespace fyrne::gui
