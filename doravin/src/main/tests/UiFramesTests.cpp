// What the window draws: nothing while nothing changes, and every kind of change in the frames
// that follow it: a finished picture load, hover, a resize, an uncovered window, typing, a
// caret's blink, a scroll, a download's progress and an animation to its end. The main window's
// frame counter tells the frames apart; the screen tells what they showed. After each kind, what
// the window shows (its frames drawn over each other, each only where it changed something) must
// equal its latest frame drawn whole, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "fyrne/gui/Element.h"
#include "support/BrowserEndToEndTest.h"
#include "support/TasksEndToEndTest.h"
#include "support/WindowScreenshot.h"
// Last: Xlib defines macros that other headers use as names.
#include "support/XWindows.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
using namespace std::chrono_literals;
namespace Events = app::gui::DoravinEvents;

// Waits until a second of passes draws no frame (a picture's fade, a transition ending); false
// when the window still draws after `limit`.
bool settles(ProgramDriver& driver, std::chrono::seconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (driver.framesOver(1s) == 0) {
      return true;
    }
  }
  return false;
}

// Runs passes until the window drew a frame after `before` and `shown` holds; false after 10 s.
template <typename Shown>
bool drawnAfter(ProgramDriver& driver, std::uint64_t before, const std::string& what, const Shown& shown) {
  return driver.waitUntil(what, [&] { return driver.framesDrawn() > before && shown(); }, 10s);
}

// The window's pixel at the point of the element's top-left corner plus (dx, dy).
std::optional<std::uint32_t> pixelIn(ProgramDriver& driver, const Element& element, int dx, int dy) {
  const fyrne::gfx::Rect<float> box = ProgramDriver::rect(element);
  return driver.pixel(static_cast<int>(box.xy.x) + dx, static_cast<int>(box.xy.y) + dy);
}

// What the X server shows of the window equals its latest frame drawn whole, every pixel in
// colour (the window keeps no alpha; both images kept as screenshots when not). With `inPart`,
// the last frame drawn drew less than a quarter of the window: the comparison then shows that
// drawing in part kept the rest right.
void expectShownAsDrawnWhole(ProgramDriver& driver, const std::string& step, bool inPart) {
  const std::optional<fyrne::gfx::RenderCounters> counters = driver.lastFrameCounters();
  ASSERT_TRUE(counters);
  const auto [shown, whole] = driver.shownAndDrawnWhole();
  ASSERT_FALSE(shown.empty());
  ASSERT_EQ(shown.size, whole.size);
  const auto windowPixels = static_cast<unsigned long long>(shown.size.x) * static_cast<unsigned long long>(shown.size.y);
  if (inPart) {
    EXPECT_GE(counters->passes, 1U) << step;
    EXPECT_LT(counters->drawnPixels * 4, windowPixels) << step << ": the last frame drew " << counters->drawnPixels
                                                       << " of " << windowPixels << " pixels";
  }
  const long long differing = fyrne::gfx::testing::differingColours(shown, whole);
  EXPECT_EQ(differing, 0) << step << ": the window shows pixels that its frame drawn whole does not";
  if (differing != 0) {
    driver.screenshot(shown, step + "-shown");
    driver.screenshot(whole, step + "-drawn-whole");
  }
}

// The program's device reports any misuse of the GPU API through Vulkan's validation layer, as
// the graphics tests' devices do ("Validation Error" on its output fails the test).
constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

using UiFramesTest = BrowserEndToEndTest;

TEST_F(UiFramesTest, AnIdleWindowDrawsNothingAndEveryChangeShowsInTheFramesAfterIt) {
  m_folders.set("VK_INSTANCE_LAYERS", kValidationLayer);
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());

  // A picture that finished loading shows: that of the first card.
  const std::vector<Element> cards = ProgramDriver::children(grid());
  ASSERT_FALSE(cards.empty());
  const std::string firstCard(cards.front().id());
  ASSERT_EQ(firstCard.rfind("product-", 0), 0U) << firstCard;
  const long long pictured = std::stoll(firstCard.substr(8));
  const auto picture = [&] { return ProgramDriver::byId("productPicture", ProgramDriver::byId(firstCard, grid())); };
  const auto pictureColour = static_cast<std::uint32_t>(std::stoul(CatalogScenario::pictureColor(pictured), nullptr, 16));
  ASSERT_TRUE(driver().waitUntil("the card's picture on screen", [&] {
    const Element shown = picture();
    if (!shown.isValid()) {
      return false;
    }
    const fyrne::gfx::Rect<float> box = ProgramDriver::rect(shown);
    const auto pixel = driver().pixel(static_cast<int>(box.xy.x + box.wh.x / 2), static_cast<int>(box.xy.y + box.wh.y / 2));
    return pixel && closeColors(*pixel, pictureColour);
  }, 20s));
  expectShownAsDrawnWhole(driver(), "picture", false);

  // Idle: passes go on, frames do not.
  ASSERT_TRUE(settles(driver())) << "the window kept drawing; last log lines:\n" << driver().lastLogLines();
  EXPECT_EQ(driver().framesOver(3s), 0U);
  driver().screenshot("idle");

  // Hover: a tab takes its hover fill in the next frames, and the screen shows it.
  const std::vector<Element> tabs = ProgramDriver::children(driver().byId("tabBar"));
  ASSERT_FALSE(tabs.empty());
  const Element tab = tabs.back();
  const std::optional<std::uint32_t> restFill = ProgramDriver::fillColor(tab);
  std::uint64_t before = driver().framesDrawn();
  const fyrne::gfx::Rect<float> tabBox = ProgramDriver::rect(tab);
  driver().moveMouse(tabBox.xy.x + tabBox.wh.x / 2, tabBox.xy.y + tabBox.wh.y / 2);
  EXPECT_TRUE(drawnAfter(driver(), before, "the hovered tab on screen", [&] {
    const std::optional<std::uint32_t> fill = ProgramDriver::fillColor(tab);
    const std::optional<std::uint32_t> shown = pixelIn(driver(), tab, 4, 4);
    return fill && fill != restFill && shown && closeColors(*shown, *fill);
  }));
  driver().screenshot("hovered");
  expectShownAsDrawnWhole(driver(), "hovered", true);
  ASSERT_TRUE(settles(driver()));

  // Hover on a card, and the pointer resting there: the card's frames, then none.
  const fyrne::gfx::Rect<float> cardBox = ProgramDriver::rect(cards.front());
  before = driver().framesDrawn();
  driver().moveMouse(cardBox.xy.x + cardBox.wh.x / 2, cardBox.xy.y + cardBox.wh.y / 2);
  EXPECT_TRUE(drawnAfter(driver(), before, "a frame of the hovered card", [] { return true; }));
  expectShownAsDrawnWhole(driver(), "card-hovered", true);
  ASSERT_TRUE(settles(driver()));
  expectShownAsDrawnWhole(driver(), "card-hovered-at-rest", false);
  driver().moveMouse(2, 2);
  ASSERT_TRUE(settles(driver()));

  // A scroll of the grid.
  before = driver().framesDrawn();
  driver().scroll(grid(), -1.0f);
  EXPECT_TRUE(drawnAfter(driver(), before, "the scrolled grid", [&] { return grid().getScrollOffset().y > 0; }));
  expectShownAsDrawnWhole(driver(), "scrolled", false);
  ASSERT_TRUE(settles(driver()));
  expectShownAsDrawnWhole(driver(), "scrolled-at-rest", false);

  // A resize: the window's new part is drawn.
  SDL_Window* window = driver().sdlWindow();
  int width = 0;
  int height = 0;
  ASSERT_TRUE(SDL_GetWindowSize(window, &width, &height));
  const std::optional<std::uint32_t> corner = driver().pixel(width - 4, height - 4);
  before = driver().framesDrawn();
  ASSERT_TRUE(SDL_SetWindowSize(window, width + 120, height + 80));
  EXPECT_TRUE(drawnAfter(driver(), before, "the grown window drawn", [&] {
    const std::optional<std::uint32_t> grown = driver().pixel(width + 116, height + 76);
    return ProgramDriver::rect(driver().root()).wh.x == static_cast<float>(width + 120) && grown && corner &&
           closeColors(*grown, *corner);
  }));
  driver().screenshot("resized");
  expectShownAsDrawnWhole(driver(), "resized", false);
  ASSERT_TRUE(settles(driver()));

  // Uncovered: another window over it and gone again leaves its contents, and an expose the
  // window server sends draws a frame although nothing changed.
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window);
  auto* display = static_cast<::Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  ASSERT_NE(display, nullptr);
  const ::Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 4000, 4000, 0, 0, 0xFF00FF);
  XMapRaised(display, cover);
  XSync(display, False);
  driver().frames(3);
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_TRUE(driver().waitUntil("the uncovered window's contents", [&] {
    const std::optional<std::uint32_t> shown = driver().pixel(width + 116, height + 76);
    return shown && corner && closeColors(*shown, *corner);
  }, 10s));
  ASSERT_TRUE(settles(driver()));
  before = driver().framesDrawn();
  SDL_Event exposed{};
  exposed.type = SDL_EVENT_WINDOW_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(window);
  ASSERT_TRUE(SDL_PushEvent(&exposed));
  EXPECT_TRUE(drawnAfter(driver(), before, "a frame after the expose", [] { return true; }));
  EXPECT_EQ(driver().framesDrawn(), before + 1) << "one frame for one expose";
  driver().screenshot("exposed");
  expectShownAsDrawnWhole(driver(), "uncovered-and-exposed", false);


  // Typing: the typed text and the filtered cards show; then the caret blinks at its own pace,
  // a frame at each turn and none between.
  before = driver().framesDrawn();
  search("Bass");
  EXPECT_TRUE(drawnAfter(driver(), before, "the typed text taken",
                         [&] { return ownListState() && ownListState()->textFilter == "Bass"; }));
  const auto hits = productsWhere([](const Product& product) { return product.name.find("Bass") != std::string::npos; });
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(waitForCards("the filtered cards", cardIds(hits)));
  driver().screenshot("typed");
  expectShownAsDrawnWhole(driver(), "typed", false);
  driver().framesOver(1s);
  const std::uint64_t blinks = driver().framesOver(3s);
  EXPECT_GE(blinks, 4U) << "the caret turns on and off every 0.375 s";
  EXPECT_LE(blinks, 10U) << "and draws nothing between its turns";
  expectShownAsDrawnWhole(driver(), "caret-blink", true);
}

using UiProgressFramesTest = TasksEndToEndTest;

TEST_F(UiProgressFramesTest, ADownloadsProgressAndTheSideBarsSlideShowAndTheWindowRestsAfterwards) {
  constexpr long long id = 503;
  m_folders.set("VK_INSTANCE_LAYERS", kValidationLayer);
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({id}));
  ASSERT_TRUE(settles(driver()));

  // The side bar's slide is drawn frame by frame to its end, and its end is on screen.
  request(id, Events::DownloadProductEvent{});
  const std::uint64_t before = driver().framesDrawn();
  ASSERT_TRUE(driver().waitUntil("the side bar sliding open", [&] {
    return driver().framesDrawn() > before && sideBarWidth() > 0.0f && sideBarWidth() < 240.0f;
  }));
  expectShownAsDrawnWhole(driver(), "sliding", false);
  ASSERT_TRUE(driver().waitUntil("the side bar open", [&] { return sideBarWidth() == 240.0f; }));
  EXPECT_GE(driver().framesDrawn() - before, 3U) << "the slide took frames";
  const Element bar = sideBar();
  const std::optional<std::uint32_t> barFill = ProgramDriver::fillColor(bar);
  ASSERT_TRUE(barFill);
  EXPECT_TRUE(driver().waitUntil("the open side bar on screen", [&] {
    const std::optional<std::uint32_t> shown = pixelIn(driver(), bar, 120, 4);
    return shown && closeColors(*shown, *barFill);
  }, 10s));

  // Progress: the bar grows on screen while the archive comes in.
  ASSERT_TRUE(driver().waitUntil("the download running", [&] { return rowText(id, "taskLabel") == "Downloading"; }));
  const int start = barPixels(id);
  ASSERT_TRUE(driver().waitUntil("the bar grown on screen", [&] { return barPixels(id) > start + 3; }, 30s));
  driver().screenshot("progress");
  const std::uint64_t progressed = driver().framesDrawn();
  ASSERT_TRUE(driver().waitUntil("a progress frame", [&] { return driver().framesDrawn() > progressed; }, 10s));
  expectShownAsDrawnWhole(driver(), "progress", true);

  // Done: the window rests again.
  ASSERT_TRUE(waitForLabel(id, "Complete", 60s));
  driver().screenshot("complete");
  expectShownAsDrawnWhole(driver(), "complete", false);
  EXPECT_TRUE(settles(driver())) << "the window kept drawing after the download";
}

}  // namespace
}  // namespace qeth::program::testing
