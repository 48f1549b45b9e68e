#pragma once

// The interface's script elements in a real window, with the style document, icons and element
// scripts of the archive linked into the program. The archive is unpacked into a folder mounted
// as "res", where a document of the test's own takes the place of "app.fgui"; the GUI controller
// reads the style and that document as it does at start. A test then builds elements through
// the document's script state and drives them with SDL's events.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "app/AppModule.h"
#include "app/GuiController.h"
#include "fyrne/Logger.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gfx/ValueText.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"

namespace qeth::app::resources {
// The archive of resources/ that the build links into the application (generated header).
std::span<const std::uint8_t> resourcesZip();
}  // namespace qeth::app::resources

namespace qeth::app::testing {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A global's colour text ("#rrggbb") as a colour; black for anything else.
inline Rgb parseHex(const std::string& text) {
  const std::optional<fyrne::gfx::Color4<float>> color = fyrne::gfx::parseColor(text);
  if (!color) {
    ADD_FAILURE() << "not a colour: " << text;
    return {};
  }
  const auto byte = [](float channel) { return static_cast<int>(std::lround(channel * 255.0f)); };
  return {byte(color->r), byte(color->g), byte(color->b)};
}

class ScriptElementsTest : public fyrne::gui::testing::WindowHostTest {
protected:
  // `setup` is script run first in the document's state (it loads the element modules the
  // tests use into globals); screenshots are kept as "<shotPrefix><name>.png".
  ScriptElementsTest(std::string setup, std::string shotPrefix)
      : WindowHostTest({640, 400}), m_setup(std::move(setup)), m_shotPrefix(std::move(shotPrefix)) {}

  void bindTypes() override { fyrne::detail::bindModuleTypes<AppModule>(); }

  void SetUp() override {
    WindowHostTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_NO_FATAL_FAILURE(unpackResources());
    auto* vfs = *host->system().getModule<fyrne::vfs::VfsModule>();
    const fyrne::Path archive((m_res.native() / "res.zip").string());
    vfs->getVirtualFileSystem()->mount(
        fyrne::vfs::ZipFileSystem::create("res", fyrne::vfs::NativeFileSystem::instance()->getFile(archive)));
    m_controller = std::make_unique<GuiController>(host->system().context(), fyrne::getLogger("app.gui"));
    fyrne::Result<fyrne::Nothing> initialized = m_controller->initialize();
    ASSERT_TRUE(initialized) << initialized.error().message();
    fyrne::Result<fyrne::Nothing> started = m_controller->start();
    ASSERT_TRUE(started) << started.error().message();
    frame(2);
    m_probe = window->document().findById("probe");
    ASSERT_TRUE(m_probe.isValid());
    ASSERT_EQ(eval("tree.tag"), "script");
  }
  void TearDown() override {
    m_controller.reset();
    WindowHostTest::TearDown();
  }

  // Runs the chunk in the document's script state; the text of its first result, or the error.
  std::string run(const std::string& chunk) {
    m_probe.setProp(fyrne::gui::testing::prop("title"), fyrne::Any(chunk));
    m_probe.setProp(fyrne::gui::testing::prop("text"), fyrne::Any(std::string("no answer")));
    m_probe.dispatchEvent(fyrne::gui::events::MouseClickEvent{});
    return m_probe.getProp(fyrne::gui::testing::prop("text")).tryConvert<std::string>().value_or("?");
  }
  std::string eval(const std::string& expression) { return run("return " + expression); }

  // The element's rectangle (a script expression) in window pixels: x, y, width, height.
  std::optional<std::array<float, 4>> rectOf(const std::string& element) {
    const std::string rect = eval(element + ":toScreen(" + element + ":getRect())");
    std::array<float, 4> r{};
    if (std::sscanf(rect.c_str(), "((%f, %f), (%f, %f))", &r[0], &r[1], &r[2], &r[3]) != 4) {
      ADD_FAILURE() << element << " has no rectangle: " << rect;
      return std::nullopt;
    }
    return r;
  }
  // The centre of the element (a script expression) in window pixels.
  std::optional<std::pair<int, int>> centreOf(const std::string& element) {
    const auto r = rectOf(element);
    if (!r) {
      return std::nullopt;
    }
    if ((*r)[2] <= 0 || (*r)[3] <= 0) {
      ADD_FAILURE() << element << " has an empty rectangle";
      return std::nullopt;
    }
    return std::pair{static_cast<int>((*r)[0] + (*r)[2] / 2), static_cast<int>((*r)[1] + (*r)[3] / 2)};
  }

  // The key pressed (to the focus), or with key 0 a left click at the element's centre.
  void press(SDL_Keycode key, const std::string& element) {
    if (key != 0) {
      pushKey(key);
      frame(3);
      return;
    }
    const auto centre = centreOf(element);
    if (!centre) {
      return;
    }
    pushButton(true, static_cast<float>(centre->first), static_cast<float>(centre->second));
    pushButton(false, static_cast<float>(centre->first), static_cast<float>(centre->second));
    framePushed(3);
  }

  // The window as drawn by the last frame, kept as a screenshot.
  fyrne::gfx::Image shot(const std::string& name) {
    frame(3);
    fyrne::gfx::Image image = readLayer1();
    EXPECT_TRUE(fyrne::gfx::testing::saveImageScreenshot(image, m_shotPrefix + name));
    return image;
  }
  static Rgb rgbAt(const fyrne::gfx::Image& image, std::pair<int, int> at) {
    const fyrne::gfx::Color4<int> c = pixel(image, at.first, at.second);
    return {c.r, c.g, c.b};
  }

  fyrne::vfs::test::TempFolder m_res;
  std::unique_ptr<GuiController> m_controller;
  fyrne::gui::Element m_probe;

private:
  // The test's main document: its script loads the test's element modules as the views' scripts
  // do, and "area" is a column on the background that the tests fill. The test runs script
  // through the element "probe": a click on it runs the chunk in its "title" and leaves the
  // result in "text".
  static constexpr const char* kDocument = R"(<GuiDocument>
  <Script path="script/elementsTest.luau"/>
  <ElementTree id="tree" width="100%" height="100%" onLoad="_onLoad">
    <container id="area" width="100%" height="100%" fillColor="@background" flexDirection="column"
               alignItems="flexStart" padding="16" gap="12"/>
    <element id="probe" onClick="probe" position="absolute" width="0" height="0"/>
  </ElementTree>
</GuiDocument>)";

  static constexpr const char* kScript = R"(
P = Gui.Props
-- Runs a chunk of the test; the text of its first result, or "error: " and the message.
local function runChunk(chunk)
  local code, failure = load(chunk, "=test")
  if code == nil then
    return "error: " .. failure
  end
  local ok, result = pcall(code)
  if not ok then
    return "error: " .. tostring(result)
  end
  return tostring(result)
end
function probe(ev)
  ev.current.props:set(P.Text, runChunk(ev.current.props:get(P.Title)))
  return true
end
function hex(c)
  local function byte(x) return math.floor(x * 255 + 0.5) end
  return string.format("#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b))
end
function _onLoad(ev)
  tree = ev.current
  area = tree.children:findById("area")
  return true
end
)";

  // The linked archive unpacked, the test's document and script added, and packed again as
  // "res.zip" (files of "res" are read by their archive paths, as in the program).
  void unpackResources() {
    namespace fs = std::filesystem;
    const fs::path folder = m_res.native();
    const fs::path archive = folder / "resources.zip";
    const std::span<const std::uint8_t> bytes = resources::resourcesZip();
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::string command = "unzip -q -o '" + archive.string() + "' -d '" + (folder / "res").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(fs::exists(folder / "res/style.fgui"));
    std::ofstream(folder / "res/app.fgui") << kDocument;
    std::ofstream(folder / "res/script/elementsTest.luau") << m_setup << "\n" << kScript;
    const std::string pack = "cd '" + (folder / "res").string() + "' && zip -qr '" + (folder / "res.zip").string() + "' .";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
  }

  std::string m_setup;
  std::string m_shotPrefix;
};

}  // namespace qeth::app::testing
