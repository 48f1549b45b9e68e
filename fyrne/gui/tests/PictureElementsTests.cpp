/*
 * Drives image and SVG elements through load, layout and draw, and checks the events they send,
 * the sizes they measure, the draws they log and the textures they create or destroy. A test adds
 * elements with add(), which hooks the listeners, then calls frame() with the number of events it
 * waits for, and reads the results through takeEvents(), the draw list and the element state. The
 * counter of arrived events is shared by the listeners and frame(), so an element has to be added
 * before the frame that waits for it. The render back end's call log is used up as it is read,
 * which makes the order of such reads matter. A derived fixture repeats the loading checks over
 * HTTPS.
 */
#include <fyrne/ResourceManager.h>
#include <fyrne/Storage.h>
#include <fyrne/StringId.h>
#include <fyrne/System.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/Matrix4.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gfx/TvgCanvas.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ResourceLoadErrorEvent.h>
#include <fyrne/gui/events/ResourceLoadedEvent.h>
#include <fyrne/gui/events/ResourceUnloadedEvent.h>
#include <fyrne/net/HttpFileSystem.h>
#include <fyrne/vfs/VfsModule.h>
#include <fyrne/vfs/VirtualFileSystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "fyrne/gui/TransformState.h"
#include "elements/ImageElement.h"
#include "fyrne/gui/elements/SvgElement.h"
#include "support/ElementIds.h"
#include "support/EnvironmentGuard.h"
#include "support/EventLog.h"
#include "support/NginxServer.h"
#include "support/PictureFiles.h"
#include "support/RecordingDomFixture.h"

namespace fyrne::gui {
namespace {

using testing::kProp;
using testing::kTag;
using Draw = gfx::testing::RecordingRenderContext::Draw;
using DrawKind = gfx::testing::RecordingRenderContext::DrawKind;
using CallKind = gfx::testing::RecordingRenderBackend::CallKind;
using Vec = gfx::Vector2<float>;
// Where a unit-quad corner lands under a draw's transform (row vectors, row-major).
Vec corner(const Draw& draw, Vec unit) {
  // The point is multiplied from the left, so elements 12 and 13 hold the translation. Unit {0, 0}
  // gives just {m[12], m[13]}, and {1, 1} gives {m[0] + m[4] + m[12], m[1] + m[5] + m[13]}. The
  // quad is flat, so no z term is needed.
  const auto& m = draw.transform.elements;
  return {unit.x * m[0] + unit.y * m[4] + m[12], unit.x * m[1] + unit.y * m[5] + m[13]};
}

// Picture elements in a DOM of the started GUI module on the recording back end, drawn on the
// recording context (textures kept in memory, draws logged).
class PictureElementTest : public testing::RecordingDomTest {
protected:

  // Properties are set in the order given and before the element joins the tree, so the first
  // update sees them together. The listeners are in place before the next frame() updates the DOM.
  Element add(TagId tag, const std::string& id, const std::vector<std::pair<PropId, Any>>& props) {
    Element element = Element::create(&dom->registry(), tag);
    element.setProp(kProp<"id">, Any(id));
    for (const auto& [prop, value] : props) {
      element.setProp(prop, value);
    }
    dom->root().children().target().children().append(element);
    // Each of the three listeners raises the same counter, so frame() waits for a number of events
    // and not for a kind: an error ends the wait as well as a load does.
    log.listen<events::ResourceLoadedEvent>(element, [this](const events::GuiEvent&) { ++arrived; });
    log.listen<events::ResourceLoadErrorEvent>(element, [this](const events::GuiEvent& event) {
      ++arrived;
      // The cast relies on this listener being registered for ResourceLoadErrorEvent alone. The
      // message is copied into a string, so it can be read after the event is gone.
      errors.emplace_back(static_cast<const events::ResourceLoadErrorEvent&>(event).error.message());
    });
    log.listen<events::ResourceUnloadedEvent>(element, [this](const events::GuiEvent&) { ++arrived; });
    return element;
  }

  // Updates until `lines` events arrived (ticking the System for loads), then draws one frame.
  std::vector<Draw> frame(std::size_t lines = 0) {
    // The target is relative because the counter is never reset; events that arrived before this
    // call do not count towards it.
    const std::size_t until = arrived + lines;
    // The DOM is updated inside the condition, so a call with 0 lines still runs an update before
    // it draws. The count is a minimum: one update may bring more events than were asked for.
    EXPECT_TRUE(host().tickUntil([&] {
      dom->update();
      return arrived >= until;
    }));
    return drawFrame();
  }
  // Hands over the logged lines and leaves both stores empty, so a later check sees only newer
  // events. The error messages are kept apart and are not cleared here.
  std::vector<std::string> takeEvents() {
    auto taken = log.take();
    events.insert(events.end(), taken.begin(), taken.end());
    return std::exchange(events, {});
  }
  std::string write(const std::string& name, const std::string& content) {
    folder.write(name, content);
    return std::string(folder.path(name).text());
  }
  // Keeps the draws in their logged order, which lets tests address them by index.
  static std::vector<Draw> ofKind(const std::vector<Draw>& draws, DrawKind kind) {
    std::vector<Draw> kept;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(kept), [kind](const Draw& d) { return d.kind == kind; });
    return kept;
  }
  // Counts texture creations among the calls logged since the last take. Reading uses up the whole
  // log, calls of other kinds included, so a second call counts only what came after the first.
  std::size_t created() {
    std::size_t count = 0;
    for (const auto& call : backend.render->takeCalls()) {
      count += call.kind == CallKind::kCreate ? 1 : 0;
    }
    return count;
  }

  testing::EventLog log;
  std::vector<std::string> events;
  std::vector<std::string> errors;
  // Only ever grows during a test; frame() compares against its value on entry.
  std::size_t arrived = 0;
};

// Two elements name one file and differ only in colour. Sharing has to hold because the tint
// travels with the draw and not in the texture.
TEST_F(PictureElementTest, AnImageLoadsMeasuresAndIsShared) {
  const std::string png = write("photo.png", testing::solidPng(300, 200, 0x3366CCFF));
  const std::pair<PropId, Any> width{kProp<"width">, Any(Length{300, Length::Unit::kPoints})};
  const std::pair<PropId, Any> height{kProp<"height">, Any(Length{200, Length::Unit::kPoints})};
  const Element plain = add(kTag<"img">, "plain", {{kProp<"path">, Any(Path(png))}, width, height});
  const Element tinted = add(kTag<"img">, "tinted",
                             {{kProp<"path">, Any(Path(png))}, width, height,
                              {kProp<"color">, Any(gfx::Color4<float>{1, 0, 0, 1})}});
  const auto draws = ofKind(frame(2), DrawKind::kMesh);
  // The two loads of one path end in either order.
  std::vector<std::string> loaded = takeEvents();
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::string>{"ResourceLoadedEvent plain", "ResourceLoadedEvent tinted"}));
  const auto measure = dom->registry().get<ElementPrototype::Layouter>(plain.entity()).measure;
  EXPECT_EQ(measure(plain, std::nullopt, false, std::nullopt, false), (Vec{300, 200}));
  // With only the width given, the height follows the picture's proportions: 150 * 200 / 300 =
  // 100.
  EXPECT_EQ(measure(plain, 150.0f, true, std::nullopt, false), (Vec{150, 100}));
  // One resource entity and one texture for both.
  const auto& a = detail::ElementImpl::getOrCreateState<ImageRendererState>(plain);
  const auto& b = detail::ElementImpl::getOrCreateState<ImageRendererState>(tinted);
  EXPECT_EQ(a.resource, b.resource);
  EXPECT_EQ(a.texture, b.texture);
  // This is the test's first read of the call log, so a second upload for the tinted element would
  // show up here as 2.
  EXPECT_EQ(created(), 1u);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, a.texture);
  // With no colour property the draw is plain white, which leaves the texture's own colours as
  // they are.
  EXPECT_EQ(draws[0].color, (gfx::Color4<float>{1, 1, 1, 1}));
  EXPECT_EQ(draws[1].color, (gfx::Color4<float>{1, 0, 0, 1}));
  // kFill over the laid-out 300 x 200 box.
  const Vec topLeft = corner(draws[0], {0, 0});
  const Vec bottomRight = corner(draws[0], {1, 1});
  // Subtracting the corners leaves the size alone, so the check does not depend on where layout
  // placed the element.
  EXPECT_EQ((Vec{bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}), (Vec{300, 200}));
}

TEST_F(PictureElementTest, ImageFitsPlaceThePicture) {
  const std::string png = write("wide.png", testing::solidPng(50, 50, 0xFFFFFFFF));
  // Corners are relative to the element's origin. Contain takes the smaller scale, min(200 / 50,
  // 100 / 50) = 2, so the picture is 100 by 100 and is centred at x = (200 - 100) / 2 = 50. Cover
  // takes the larger, 4, so it is 200 by 200 and starts at y = (100 - 200) / 2 = -50, reaching
  // past the box at top and bottom.
  struct Case {
    ObjectFit fit;
    Vec topLeft;
    Vec bottomRight;
  };
  // The fit table's box of 200 by 100 and content of 50 by 50.
  const Case cases[] = {{ObjectFit::kContain, {50, 0}, {150, 100}}, {ObjectFit::kCover, {0, -50}, {200, 150}}};
  for (const Case& c : cases) {
    // Failures inside the loop then name the fit by its enum number.
    SCOPED_TRACE(static_cast<int>(c.fit));
    Element image = add(kTag<"img">, "fit", {{kProp<"path">, Any(Path(png))},
                                            {kProp<"objectFit">, Any(c.fit)},
                                            {kProp<"width">, Any(Length{200, Length::Unit::kPoints})},
                                            {kProp<"height">, Any(Length{100, Length::Unit::kPoints})}});
    const auto draws = ofKind(frame(1), DrawKind::kMesh);
    ASSERT_EQ(draws.size(), 1u);
    // The element's own origin is where the draw's transform put it before the fit's offset.
    const Vec origin = dom->registry().get<detail::TransformState>(image.entity()).position;
    EXPECT_EQ(corner(draws[0], {0, 0}), (Vec{origin.x + c.topLeft.x, origin.y + c.topLeft.y}));
    EXPECT_EQ(corner(draws[0], {1, 1}), (Vec{origin.x + c.bottomRight.x, origin.y + c.bottomRight.y}));
    // The next case expects exactly one mesh draw and uses the same id, so this element has to
    // leave the tree first.
    image.removeFromParent();
    (void)takeEvents();
  }
}

TEST_F(PictureElementTest, ImageSourcesAndTheirEvents) {
  // The two files differ in size so that the state's texture size tells which of them was loaded.
  const std::string first = write("first.png", testing::solidPng(4, 4, 0xFF0000FF));
  const std::string second = write("second.png", testing::solidPng(8, 2, 0x00FF00FF));
  // A missing file: one error with the load's message.
  add(kTag<"img">, "missing", {{kProp<"path">, Any(Path(std::string(folder.path("none.png").text())))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadErrorEvent missing"}));
  ASSERT_EQ(errors.size(), 1u);

  // A path changed while its load is pending: only the new load reports.
  Element changing = add(kTag<"img">, "changing", {{kProp<"path">, Any(Path(first))}});
  // Lets the element take up the first path. Nothing ticks the host before the path is replaced,
  // so the second path arrives while the first load is still open.
  dom->update();
  changing.setProp(kProp<"path">, Any(Path(second)));
  (void)frame(1);
  // The wait ends at the first event, so the host is ticked further to give a late result of the
  // replaced load the chance to appear and fail the check below.
  host().tick(3);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadedEvent changing"}));
  // 8 by 2 is the second file's size; the first would give 4 by 4.
  EXPECT_EQ(detail::ElementImpl::getOrCreateState<ImageRendererState>(changing).textureSize, (Vec{8, 2}));

  // Path and texture in one frame: the path wins.
  const gfx::TextureRef own = *backend.render->createTexture(gfx::ImageDataRef{});
  Element both = add(kTag<"img">, "both", {{kProp<"texture">, Any(own)}, {kProp<"path">, Any(Path(first))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadedEvent both"}));
  // The flag shows that the state holds the loaded picture and not the texture handed in, which
  // the event alone could not tell.
  EXPECT_FALSE(detail::ElementImpl::getOrCreateState<ImageRendererState>(both).textureFromProp);

  // Texture 0 on an empty element still reports a load.
  add(kTag<"img">, "zero", {{kProp<"texture">, Any(gfx::TextureRef{})}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadedEvent zero"}));
}

TEST_F(PictureElementTest, ALayeredTextureDrawsItsFirstLayer) {
  gfx::Image layers;
  layers.format = gfx::kPixelFormatRGBA8;
  layers.resize({4, 8});
  const gfx::TextureRef texture = *backend.render->createTexture(gfx::ImageDataRef{});
  // The rows are uploaded before any element uses the texture; a refused upload ends the test
  // here.
  ASSERT_TRUE(backend.render->updateTextureRows(texture, layers.view(), 0, 8, 2));
  add(kTag<"img">, "layered", {{kProp<"texture">, Any(texture)}});
  const auto draws = frame(1);
  // A layered texture is drawn as a glyph mesh in place of the plain mesh, so one kind must appear
  // exactly once and the other not at all.
  const auto glyphs = ofKind(draws, DrawKind::kGlyphMesh);
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_EQ(glyphs[0].texture, texture);
  EXPECT_TRUE(ofKind(draws, DrawKind::kMesh).empty());
}

// Bare markup gets an svg root carrying the view box, while markup that already has an svg root
// comes back unchanged and its view box argument is dropped.
TEST_F(PictureElementTest, MarkupIsWrappedWithAnEscapedViewBox) {
  EXPECT_EQ(SvgElement::wrapMarkup("<path d=\"M0 0\"/>", "0 0 256 20"),
            "<svg viewBox=\"0 0 256 20\"><path d=\"M0 0\"/></svg>");
  // The quote becomes &quot;, the less-than sign &lt; and the ampersand &amp;, so the onload text
  // remains part of the viewBox value and never becomes an attribute of its own.
  EXPECT_EQ(SvgElement::wrapMarkup("<g/>", "0 0 1 1\" onload=\"x<&"),
            "<svg viewBox=\"0 0 1 1&quot; onload=&quot;x&lt;&amp;\"><g/></svg>");
  EXPECT_EQ(SvgElement::wrapMarkup("<svg/>", "ignored"), "<svg/>");

  const Element wave = add(kTag<"svg">, "wave",
                           {{kProp<"text">, Any(std::string("<path d=\"M0 10 L256 10\" stroke=\"#fff\"/>"))},
                            {kProp<"viewBox">, Any(std::string("0 0 256 20"))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadedEvent wave"}));
  // No width or height is given anywhere, so the natural size comes from the last two view box
  // numbers.
  EXPECT_EQ(detail::ElementImpl::getOrCreateState<SvgState>(wave).naturalSize, (Vec{256, 20}));
  // A quote in the view box stays inside the attribute: the document still parses.
  const Element quoted = add(kTag<"svg">, "quoted",
                             {{kProp<"text">, Any(std::string("<rect width=\"4\" height=\"4\"/>"))},
                              {kProp<"viewBox">, Any(std::string("0 0 8 8\" width=\"1"))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents().size(), 1u);
  // Had the quote closed the attribute, width="1" would have counted as the root's real width and
  // the natural width would be 1.
  EXPECT_NE(detail::ElementImpl::getOrCreateState<SvgState>(quoted).naturalSize.x, 1.0f);
}

TEST_F(PictureElementTest, SvgFilesShareTheirParseAndTheirRasters) {
  const std::string icon = write(
      "icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><rect width=\"20\" height=\"20\"/></svg>");
  const std::string odd = write("odd.svg",
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"122.88\" height=\"122.88\"></svg>");
  // Has to be set before the frame that rasters: 16 points at a scale of 1.5 make the 24 pixels
  // expected below.
  recording.setContentScale(1.5f);
  const auto box = [](float side) {
    return std::vector<std::pair<PropId, Any>>{{kProp<"width">, Any(Length{side, Length::Unit::kPoints})},
                                               {kProp<"height">, Any(Length{side, Length::Unit::kPoints})},
                                               {kProp<"objectFit">, Any(ObjectFit::kContain)}};
  };
  auto props = box(16);
  props.push_back({kProp<"path">, Any(Path(icon))});
  Element one = add(kTag<"svg">, "one", props);
  const Element two = add(kTag<"svg">, "two", props);
  const Element big = add(kTag<"svg">, "odd", {{kProp<"path">, Any(Path(odd))}});
  const auto draws = ofKind(frame(3), DrawKind::kMesh);
  EXPECT_EQ(takeEvents().size(), 3u);
  const SvgState& a = detail::ElementImpl::getOrCreateState<SvgState>(one);
  const SvgState& b = detail::ElementImpl::getOrCreateState<SvgState>(two);
  // The texture resource stands for one raster at one pixel size, and its path ends in that size.
  // Equal file, box and scale therefore lead both elements to the same one.
  EXPECT_EQ(a.textureResource, b.textureResource);
  ASSERT_NE(a.textureResource.path(), nullptr);
  const std::string texturePath(a.textureResource.path()->text());
  EXPECT_TRUE(texturePath.ends_with("@24x24")) << texturePath;
  EXPECT_EQ(a.texture, b.texture);
  EXPECT_EQ(backend.render->textureSize(a.texture), (gfx::Vector2<int>{24, 24}));
  // This element has no size of its own, so its natural 122.88 is measured, and the result is the
  // whole number 123.
  EXPECT_EQ(dom->registry().get<ElementPrototype::Layouter>(big.entity()).measure(big, std::nullopt, false,
                                                                                   std::nullopt, false),
            (Vec{123, 123}));

  // Only the colour changes: the fit props are read again, nothing is loaded or parsed.
  auto shared = host().system().storage().get<SharedSvgCanvas>(a.resource.entity());
  // The parsed canvas is stored on the entity of the file's resource, not on that of the raster.
  // It must exist before its counter can be read.
  ASSERT_TRUE(shared);
  const auto rasters = (*shared)->canvas->rasterCount();
  one.setProp(kProp<"color">, Any(gfx::Color4<float>{0, 1, 0, 1}));
  // Waits for no event: a change of colour is expected to send none, so asking for one would never
  // be met.
  const auto recoloured = ofKind(frame(), DrawKind::kMesh);
  EXPECT_TRUE(takeEvents().empty());
  EXPECT_EQ((*shared)->canvas->rasterCount(), rasters);
  ASSERT_FALSE(recoloured.empty());
  // Index 0 is the changed element, the first of the three to be added.
  EXPECT_EQ(recoloured[0].color, (gfx::Color4<float>{0, 1, 0, 1}));
  (void)draws;
}

// 64 by 32 at a factor of 100 would need 6400 by 3200 pixels. The raster stops at 4096 on the
// longer side and the other side shrinks with it, 4096 * 32 / 64 = 2048, so the picture keeps its
// proportions.
TEST_F(PictureElementTest, AHugeScaleRastersWithinTheLargestTexture) {
  const Element markup = add(kTag<"svg">, "huge",
                             {{kProp<"text">, Any(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" "
                                                              "height=\"32\"><rect width=\"64\" height=\"32\"/></svg>"))},
                              {kProp<"width">, Any(Length{64, Length::Unit::kPoints})},
                              {kProp<"height">, Any(Length{32, Length::Unit::kPoints})},
                              {kProp<"scaleX">, Any(Length{100, Length::Unit::kPoints})},
                              {kProp<"scaleY">, Any(Length{100, Length::Unit::kPoints})}});
  (void)frame(1);
  (void)frame();
  const SvgState& state = detail::ElementImpl::getOrCreateState<SvgState>(markup);
  EXPECT_EQ(state.rasterSize, (Vec{4096, 2048}));
  // Two frames were drawn, so a count of 1 also shows that the second reused the raster of the
  // first.
  EXPECT_EQ(state.canvas->rasterCount(), 1u);
  EXPECT_EQ(backend.render->textureSize(state.texture), (gfx::Vector2<int>{4096, 2048}));
}

// Elements with inline text each own a canvas texture, even for equal markup, and give it back
// when they go. A texture loaded from a file belongs to its resource and outlives the element.
TEST_F(PictureElementTest, OwnCanvasTexturesGoWithTheirElementsAndTheDom) {
  const std::string icon = write(
      "shared.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>");
  const std::string markup = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>";
  Element own = add(kTag<"svg">, "own", {{kProp<"text">, Any(markup)}});
  const Element file = add(kTag<"svg">, "file", {{kProp<"path">, Any(Path(icon))}});
  const Element kept = add(kTag<"svg">, "kept", {{kProp<"text">, Any(markup)}});
  (void)frame(3);
  // The handles are copied out now because the state cannot be read once its element or the DOM is
  // gone.
  const gfx::TextureRef ownTexture = detail::ElementImpl::getOrCreateState<SvgState>(own).canvasTexture;
  const gfx::TextureRef keptTexture = detail::ElementImpl::getOrCreateState<SvgState>(kept).canvasTexture;
  const gfx::TextureRef fileTexture = detail::ElementImpl::getOrCreateState<SvgState>(file).texture;
  ASSERT_NE(ownTexture.value, 0u);
  ASSERT_NE(fileTexture.value, 0u);
  (void)backend.render->takeCalls();
  own.removeFromParent();
  (void)frame();
  // Each call uses up the log, so it reports only the textures destroyed since the one before.
  const auto destroyed = [&] {
    std::vector<std::uint32_t> textures;
    for (const auto& call : backend.render->takeCalls()) {
      if (call.kind == CallKind::kDestroy) {
        textures.push_back(call.texture.value);
      }
    }
    return textures;
  };
  // Exactly one entry: the element with the same markup and the one from the file keep their
  // textures.
  EXPECT_EQ(destroyed(), (std::vector<std::uint32_t>{ownTexture.value}));
  // The DOM's teardown runs no release word; the state still gives its texture back.
  dom.reset();
  EXPECT_EQ(destroyed(), (std::vector<std::uint32_t>{keptTexture.value}));
  // A size other than zero shows that the back end still knows the file's texture after the DOM is
  // gone.
  EXPECT_NE(backend.render->textureSize(fileTexture), (gfx::Vector2<int>{}));
}

// The same elements with the HTTPS file system mounted, serving pictures from the test nginx
// (whose files report no size before they are read).
class RemotePictureTest : public PictureElementTest {
protected:
  // The CA file has to be in the environment before the HTTPS file system is created and connects,
  // or the test server's certificate would not be accepted. It reads the server member, so it may
  // run only once this fixture is fully constructed.
  void prepareBackend() override {
    m_environment.set("SSL_CERT_FILE", nginx.caFile().string());
    (*host().system().getModule<vfs::VfsModule>())->getVirtualFileSystem()->mount(net::HttpFileSystem::create());
  }

  net::test::NginxServer nginx;

private:
  // Held as a member so that the guard lives on after prepareBackend() returns, through the loads
  // of the test.
  vfs::test::EnvironmentGuard m_environment;
};

TEST_F(RemotePictureTest, AnHttpsPictureLoadsAndA404ReportsTheLoadsError) {
  // The stream is a temporary and closes at the end of this statement, so the whole picture is on
  // disk before it is requested. Binary mode keeps the PNG bytes from being altered.
  std::ofstream(nginx.servedFile("photo.png"), std::ios::binary | std::ios::trunc) << testing::solidPng(30, 20, 0x3366CCFF);
  const Element remote = add(kTag<"img">, "remote", {{kProp<"path">, Any(Path(nginx.url("/files/photo.png")))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadedEvent remote"}));
  EXPECT_EQ(errors, std::vector<std::string>{});
  const auto& state = detail::ElementImpl::getOrCreateState<ImageRendererState>(remote);
  EXPECT_EQ(state.textureSize, (Vec{30, 20}));
  const auto measure = dom->registry().get<ElementPrototype::Layouter>(remote.entity()).measure;
  // With neither side given, the measured size is the picture's own.
  EXPECT_EQ(measure(remote, std::nullopt, false, std::nullopt, false), (Vec{30, 20}));

  // The error names the address without its signed query.
  const std::string absent = nginx.url("/files/none.png");
  // The query and fragment are added only to the requested path; the expected message is built
  // from the bare address.
  add(kTag<"img">, "absent", {{kProp<"path">, Any(Path(absent + "?Expires=1&Signature=ab/cd.ef_gh#f"))}});
  (void)frame(1);
  EXPECT_EQ(takeEvents(), (std::vector<std::string>{"ResourceLoadErrorEvent absent"}));
  ASSERT_EQ(errors.size(), 1u);
  const std::string prefix = "Failed to read data from \"" + absent + "\": ";
  // Only the start is compared, as the reason after the colon is left open. A shorter message
  // simply compares unequal, because substr() cuts the length to what is there.
  EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix) << errors[0];
}

}  // namespace
}  // namespace fyrne::gui
