// Scripts building a view in a real window: the document's script binds element types, its
// onLoad function builds the view, and the script reads layout, hover state and coordinates
// back; a second window's document refuses this window's elements.
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/script/Script.h>
#include <fyrne/script/ScriptState.h>

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

#include "dom/DomWindow.h"
#include "registry/ElementState.h"
#include "script/GuiScriptConversions.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"

namespace fyrne::gui {
namespace {

// Two script-defined types: "Swatch", a red block that listens for clicks, and "Panel", whose
// create function builds a blue container with padding and a border through a factory function
// and puts a swatch in it.
constexpr const char* kWindowDocument = R"(<GuiDocument>
  <Script><![CDATA[
P = Gui.Props
Swatch = gui.bindElement("Swatch", function(p)
  p.props = {[P.Id] = "swatch"}
  local block = p.children:create(Gui.Elements.Container)
  block.props = {[P.Width] = 60, [P.Height] = 40, [P.FillColor] = Color(1, 0, 0, 1)}
  block:addListener(Gui.Events.MouseClickEvent, function() end)
end)
Panel = gui.bindElement("Panel", function(p)
  p.children:create(function(f)
    local box = f.children:create(Gui.Elements.Container)
    box.props = {[P.Id] = "box", [P.Width] = 100, [P.Height] = 80, [P.FillColor] = Color(0, 0, 1, 1),
                 [P.BorderWidth] = 4, [P.PaddingLeft] = 10, [P.PaddingTop] = 20}
    box.children:create(Swatch)
  end)
end)
function buildView(ev)
  view = ev.current.children:create(Panel)
  view.props = {[P.Id] = "view", [P.Left] = 30, [P.Top] = 10, [P.Position] = "absolute"}
end
]]></Script>
  <ElementTree id="tree" onLoad="buildView" width="100%" height="100%"/>
</GuiDocument>)";

class GuiScriptWindowTest : public testing::WindowHostTest {
protected:
  GuiScriptWindowTest() : WindowHostTest({200, 120}) {}

  void SetUp() override {
    WindowHostTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    Result<Nothing> loaded = loadDocument(window->document(), kWindowDocument, Path("res:/"), nullptr);
    ASSERT_TRUE(loaded) << loaded.error().message();
    frame(2);
    const Element tree = window->document().findById("tree");
    ASSERT_TRUE(tree.isValid());
    context = tree.findContext<ScriptElementContext>();
    ASSERT_NE(context, nullptr);
  }

  // The text form of the expression's value in the document's state, or the error.
  std::string value(const std::string& expression) {
    lua_State* L = context->state->L();
    Result<script::ScriptRef> ran =
        script::runScript(L, script::compileScript("return tostring(" + expression + ")"), "@probe");
    if (!ran) {
      return std::string(ran.error().message());
    }
    ran->push(L);
    std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return text;
  }
  // A pointer move as the window's event translation queues it (the X server's own pointer,
  // outside the window, must not interfere).
  void pushMotion(float x, float y) {
    events::MouseMoveEvent event;
    event.pos = {x, y};
    deliver(event);
  }

  const ScriptElementContext* context = nullptr;
};

TEST_F(GuiScriptWindowTest, OnLoadBuildsTheScriptDefinedViewAndTheWindowShowsIt) {
  // The tree: view (Panel) > factory element > box (container) > swatch (Swatch).
  EXPECT_EQ(value("view.tag"), "Panel");
  EXPECT_EQ(value("view.children.size .. ' ' .. view.children.front.tag .. '|'"), "1 |");
  EXPECT_EQ(value("view.document:findById('box').parent.parent == view"), "true");
  EXPECT_EQ(value("view.document:findById('swatch').tag"), "Swatch");

  frame(2);
  const gfx::Image image = readLayer1();
  ASSERT_FALSE(image.pixels.empty());
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(image, "gui-script-view"));
  // The box covers (30, 10) to (130, 90); the swatch's 60 x 40 block starts at its content
  // box, inside the border of 4 and the padding of 10 and 20: (44, 34) to (104, 74).
  EXPECT_EQ(pixel(image, 120, 80), (gfx::Color4<int>{0, 0, 255, 255})) << "the panel's blue box";
  EXPECT_EQ(pixel(image, 60, 50), (gfx::Color4<int>{255, 0, 0, 255})) << "the red swatch";
  EXPECT_EQ(pixel(image, 40, 30), (gfx::Color4<int>{0, 0, 255, 255})) << "the box's padding";
  EXPECT_NE(pixel(image, 180, 110), (gfx::Color4<int>{0, 0, 255, 255})) << "outside the view";
}

TEST_F(GuiScriptWindowTest, RectanglesAndCoordinatesComeFromTheLayout) {
  frame();
  const std::string box = "view.document:findById('box')";
  // The stored inner boxes as the layout keeps them: padding, then padding and border.
  EXPECT_EQ(value(box + ":getRect()"), "((0, 0), (100, 80))");
  EXPECT_EQ(value(box + ":getRect(9)"), "((0, 0), (100, 80))");
  EXPECT_EQ(value(box + ":getRect(1)"), "((10, 20), (90, 60))");
  EXPECT_EQ(value(box + ":getRect(2)"), "((14, 24), (82, 52))");
  EXPECT_EQ(value(box + ":toScreen(Vec2(1, 2))"), "31,12");
  EXPECT_EQ(value(box + ":toLocal(Vec2(31, 12))"), "1,2");
  EXPECT_EQ(value(box + ":toScreen(Rect(0, 0, 10, 10))"), "((30, 10), (10, 10))");
  EXPECT_EQ(value("view.document:findById('swatch'):toScreen(Vec2(5, 6))"), "49,40") << "in the box's content";
  EXPECT_EQ(value("view.displayed"), "true");
}

TEST_F(GuiScriptWindowTest, AMouseMoveOverTheSwatchMakesItHovered) {
  const std::string hovered = "view.document:findById('swatch').children.front.hovered";
  // framePushed: a frame that took the X server's events could move the hover with its real
  // pointer, which may rest over the swatch.
  pushMotion(190, 110);
  framePushed(2);
  const std::string before = value(hovered);
  pushMotion(60, 50);
  framePushed(2);
  const std::string over = value(hovered);
  pushMotion(190, 110);
  framePushed(2);
  EXPECT_EQ(before + " " + over + " " + value(hovered), "false true false");
}

TEST_F(GuiScriptWindowTest, AnotherWindowsDocumentRefusesCreateAndGoesEmptyWhenClosed) {
  WindowOptions options;
  options.size = {100, 80};
  Result<std::shared_ptr<NativeWindow>> native = host->backend().createWindow("second", options);
  ASSERT_TRUE(native) << native.error().message();
  std::shared_ptr<gui::detail::DomWindow> second = gui::detail::DomWindow::create(host->system().context(), &host->backend(), *native);
  lua_State* L = context->state->L();
  gui::detail::makeElementRef(L, second->dom().root()).push(L);
  lua_setglobal(L, "otherRoot");
  const auto elementCount = [&] { return second->dom().registry().storage<gui::detail::ElementState>().size(); };
  const std::size_t before = elementCount();
  EXPECT_EQ(value("otherRoot.document.valid"), "true");
  EXPECT_EQ(value("select(2, pcall(function() return otherRoot.document:create('container') end))"),
            "probe:1: Document belongs to another window");
  EXPECT_EQ(elementCount(), before) << "nothing was created";

  ASSERT_EQ(value("(function() kept = otherRoot.document return 1 end)()"), "1");
  second.reset();
  native->reset();
  frame();
  EXPECT_EQ(value("kept.valid"), "false");
  EXPECT_EQ(value("kept.root.valid"), "false");
  EXPECT_EQ(value("kept:findById('x').valid"), "false");
  EXPECT_EQ(value("kept:getStyle('card'):isSet(P.Id)"), "false");
}

}  // namespace
}  // namespace fyrne::gui
