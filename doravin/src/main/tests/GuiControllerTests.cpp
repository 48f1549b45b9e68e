// The GUI controller on a System with the GUI module and "res" mounted from a test folder: on
// the SDL window host (a real window on the X server) and on the GUI tests' headless back end.
#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppModule.h"
#include "app/GuiController.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/System.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/NativeWindow.h"
#include "fyrne/gui/backend/SDLStandaloneInstance.h"
#include "dom/DomWindow.h"
#include "fyrne/gui/events/ResourceLoadErrorEvent.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "host/HostProgramSteps.h"
#include "support/GpuFixture.h"
#include "support/HeadlessGuiBackend.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"
#include "support/TypeDbFixture.h"
#include "support/XWindows.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;

// `auto&&` keeps the result, so an argument such as `controller.start()` runs once although the
// macro reads it twice. ASSERT_TRUE leaves the enclosing function with a plain return, so the
// macro only fits in functions that return void.
#define ASSERT_OK(result)                                   \
  do {                                                      \
    auto&& checked = (result);                              \
    ASSERT_TRUE(checked.hasValue()) << checked.error().message(); \
  } while (false)

// `kDocument` takes its fill colour from `@bg`, the global declared here, so renaming `bg` means
// changing both texts.
constexpr const char* kStyle = R"(<GuiDocument><GlobalSet><global id="bg">#203040</global></GlobalSet>
<StyleSet><style id="title" textColor="#ffffff"/></StyleSet></GuiDocument>)";
constexpr const char* kDocument = R"(<GuiDocument><ElementTree>
<container id="background" fillColor="@bg" width="100%" height="100%"/></ElementTree></GuiDocument>)";

// Mounts the native file system and, as "res", a ZIP archive that `zip` made of the test's
// folder, as the application module mounts its archive.
class ResFolderModule : public fyrne::Module<fyrne::StringId{"guiControllerTest"}> {
public:
  static inline fs::path folder;
  fyrne::Result<fyrne::Nothing> prepare() override {
    // The VFS module is loaded first because the mounts below go into the file system it hands
    // out. If it can't be loaded, its own error is passed on.
    auto vfs = loadModule<fyrne::vfs::VfsModule>();
    if (!vfs) {
      return vfs.error();
    }
    // For a folder "x/res" the archive is "x/res.zip", next to the folder and not inside it, so
    // `zip -r` never meets its own output.
    const fs::path archive = folder.parent_path() / (folder.filename().string() + ".zip");
    // Changing into the folder first makes the entry names relative to it: "fonts/inter.ttf",
    // without a leading "res/". The mount name supplies that part, as in "res:/missing.png".
    const std::string command = "cd '" + folder.string() + "' && zip -qr '" + archive.string() + "' .";
    // Because of `&&`, a folder that can't be entered ends here just like a failing or missing
    // `zip`.
    if (std::system(command.c_str()) != 0) {
      return fyrne::Error("zip failed");
    }
    const std::shared_ptr<fyrne::vfs::VirtualFileSystem> files = (*vfs)->getVirtualFileSystem();
    files->mount(fyrne::vfs::NativeFileSystem::instance());
    // The archive itself is read through the native file system, by its real path; "res" is only
    // the name under which its content appears.
    files->mount(fyrne::vfs::ZipFileSystem::create("res", fyrne::vfs::NativeFileSystem::instance()->getFile(
                                                              fyrne::Path(archive.string()))));
    return fyrne::Nothing{};
  }
};

class GuiControllerTest : public fyrne::testing::TypeDbTest {
protected:
  // Only loose files are written here. They are packed when `startHost()` brings in
  // ResFolderModule, so a test may still replace or remove any of them before that call, but not
  // after it.
  void SetUp() override {
    TypeDbTest::SetUp();
    fyrne::gfx::testing::keepVulkanDriverLoaded();
    fs::create_directories(m_folder.native("res/fonts"));
    fs::copy_file(QETH_TEST_INTER_FONT, m_folder.native("res/fonts/inter.ttf"));
    write("style.fgui", kStyle);
    write("app.fgui", kDocument);
    // `loadModule<ResFolderModule>()` takes no arguments, so the folder reaches the module through
    // this static, which has to be set before the module prepares.
    ResFolderModule::folder = m_folder.native() / "res";
  }
  // The order matters: the controller was made on the system's context and goes before the system
  // stops, the host follows, then the render back end that the fixture still holds, and SDL last.
  // The null checks cover tests that ended before `startHost()` or without video.
  void TearDown() override {
    m_controller.reset();
    if (m_host) {
      m_host->system().stop();
    }
    m_host.reset();
    if (m_render) {
      m_render->shutdown();
    }
    SDL_Quit();
    TypeDbTest::TearDown();
  }

  // The stream is a temporary, so the text is flushed and the file closed when this statement
  // ends. An existing file is replaced, which is how tests swap the documents from SetUp.
  void write(const std::string& name, const std::string& text) { std::ofstream(m_folder.native("res") / name) << text; }

  // The window host with "gui" and the "res" folder, started; the controller made on it.
  GuiController& startHost() {
    m_host = std::make_unique<fyrne::gui::backend::SDLStandaloneInstance>();
    // The application's event types, LoginRedirectReceivedEvent among them.
    fyrne::detail::bindModuleTypes<AppModule>();
    auto render = fyrne::gui::testing::startHostWithVideo(*m_host, "guicontroller");
    // The checks in this function are EXPECTs because an ASSERT's plain return doesn't compile in
    // a function that returns a reference.
    EXPECT_TRUE(render.hasValue()) << render.error().message();
    if (render) {
      // Keeping a share of the back end lets TearDown shut it down after the host is gone.
      m_render = *render;
    }
    EXPECT_TRUE(m_host->system().loadModule<ResFolderModule>().hasValue());
    EXPECT_TRUE(m_host->system().start().hasValue());
    // Tests filter the captured log by this logger's name, "app.gui", so both have to stay the
    // same.
    m_controller = std::make_unique<GuiController>(m_host->system().context(), fyrne::getLogger("app.gui"));
    return *m_controller;
  }

  fyrne::System& system() { return m_host->system(); }
  void tick(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      system().tick();
    }
  }
  // The pointer is empty once the window is gone, so callers may dereference it only while the
  // window lives.
  std::shared_ptr<fyrne::gui::detail::DomWindow> mainWindow() { return m_controller->mainWindow().lock(); }

  fyrne::vfs::test::TempFolder m_folder;
  std::unique_ptr<fyrne::gui::backend::SDLStandaloneInstance> m_host;
  std::shared_ptr<fyrne::gfx::SDLRenderBackend> m_render;
  std::unique_ptr<GuiController> m_controller;
};

TEST_F(GuiControllerTest, WithoutTheFontInitializationFails) {
  // The font has to go before `startHost()`, which packs the folder; removed later, it would still
  // be in the archive.
  fs::remove(m_folder.native("res/fonts/inter.ttf"));
  GuiController& controller = startHost();
  fyrne::Result<fyrne::Nothing> initialized = controller.initialize();
  ASSERT_FALSE(initialized.hasValue());
  // `rfind(prefix, 0)` can only match at position 0, so the result 0 means "starts with", and the
  // rest of the message stays open.
  EXPECT_EQ(std::string(initialized.error().message()).rfind("Failed to load font: ", 0), 0U)
      << initialized.error().message();
}

TEST_F(GuiControllerTest, AStyleDocumentThatDoesNotParseFailsTheStart) {
  // The `style` element is never closed, so `</GuiDocument>` doesn't match the open element.
  const std::string broken = "<GuiDocument><StyleSet><style id=\"x\"></GuiDocument>";
  write("style.fgui", broken);
  GuiController& controller = startHost();
  // The broken style goes unnoticed here: initialization succeeds, and the documents are only
  // parsed by `start()`.
  ASSERT_OK(controller.initialize());
  fyrne::Result<fyrne::Nothing> started = controller.start();
  ASSERT_FALSE(started.hasValue());
  // The expected text comes from parsing the same string directly, so the test doesn't depend on
  // the parser's wording, only on `start()` returning its message unchanged.
  EXPECT_EQ(started.error().message(),
            fyrne::gui::loadGlobals(fyrne::gui::Document(), broken).error().message());
}

TEST_F(GuiControllerTest, AMissingPictureIsLoggedAndTheWindowGoesOn) {
  write("app.fgui", R"(<GuiDocument><ElementTree><img id="picture" path="res:/missing.png"/></ElementTree></GuiDocument>)");
  LogCapture logs;
  GuiController& controller = startHost();
  ASSERT_OK(controller.initialize());
  ASSERT_OK(controller.start());
  std::vector<testing::LogLine> errors;
  // The picture's failure may show up some frames after the start, so up to 200 frames run at
  // least 5 ms apart, about a second, and the loop ends at the first line logged.
  for (int frame = 0; frame < 200 && errors.empty(); ++frame) {
    tick(1);
    SDL_Delay(5);
    errors = logs.linesOf("app.gui");
  }
  ASSERT_EQ(errors.size(), 1U);
  EXPECT_EQ(errors[0].level, fyrne::LogLevel::kError);
  EXPECT_EQ(errors[0].text.rfind("Failed to load resource: ", 0), 0U) << errors[0].text;
  // More frames after the error show that the window outlives it.
  tick();
  EXPECT_TRUE(controller.mainWindow().alive());
}

TEST_F(GuiControllerTest, ASignInRedirectRaisesTheMainWindowOverACoveringOne) {
  GuiController& controller = startHost();
  ASSERT_OK(controller.initialize());
  ASSERT_OK(controller.start());
  tick();
  SDL_Window* cover = SDL_CreateWindow("cover", 1200, 600, 0);
  ASSERT_NE(cover, nullptr);
  program::testing::XWindows x;
  // Bottom first: whether the window named `upper` lies above the one named `lower`.
  const auto above = [&](const char* upper, const char* lower) {
    // The stack is read once per call, so both iterators below belong to the same vector and may
    // be compared. A window that isn't listed gives `end()`, and the answer is then false.
    const std::vector<Window> stack = x.stack();
    const auto at = [&](const char* name) {
      return std::find_if(stack.begin(), stack.end(), [&](Window w) { return x.name(w) == name; });
    };
    return at(upper) != stack.end() && at(lower) != stack.end() && at(upper) > at(lower);
  };
  // Polls up to 400 times with 5 ms pauses, so at least 2 seconds before giving up. Each round
  // ticks the system, since queued events and window changes are only handled in frames.
  const auto waitFor = [&](const char* upper, const char* lower) {
    for (int i = 0; i < 400 && !above(upper, lower); ++i) {
      tick(1);
      SDL_Delay(5);
    }
    return above(upper, lower);
  };
  // The cover has to be seen on top first; otherwise the wait after the redirect could succeed
  // without anything having been raised.
  ASSERT_TRUE(waitFor("cover", "Doravin"));

  system().eventManager().queueEvent(events::LoginRedirectReceivedEvent{});
  EXPECT_TRUE(waitFor("Doravin", "cover"));

  // Closed: a redirect finds no window to raise.
  mainWindow()->nativeWindow().destroy();
  tick();
  // Nothing is expected of this second event beyond the tick returning normally.
  system().eventManager().queueEvent(events::LoginRedirectReceivedEvent{});
  tick();
  SDL_DestroyWindow(cover);
}

TEST_F(GuiControllerTest, StartingTwiceLeavesOneListenerOfEachKind) {
  LogCapture logs;
  GuiController& controller = startHost();
  ASSERT_OK(controller.initialize());
  ASSERT_OK(controller.start());
  // The second start has to succeed too; the rest of the test looks for what it might have
  // doubled.
  ASSERT_OK(controller.start());
  tick();
  fyrne::gui::events::ResourceLoadErrorEvent failure;
  failure.error = fyrne::Error("boom");
  // Dispatching at the root reaches the controller's listener without a real load failing. With
  // two listeners "boom" would be logged twice and the line count below would be 2.
  mainWindow()->document().root().dispatchEvent(failure);
  const std::vector<testing::LogLine> lines = logs.linesOf("app.gui");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].text, "Failed to load resource: boom");
  EXPECT_TRUE(mainWindow()->document().findById("background").isValid()) << "the documents were read again";
}

using GuiControllerHeadlessTest = fyrne::testing::RuntimeTest;

TEST_F(GuiControllerHeadlessTest, ABackEndWithoutWindowsFailsTheStart) {
  fyrne::vfs::test::TempFolder folder;
  fs::create_directories(folder.native("res/fonts"));
  fs::copy_file(QETH_TEST_INTER_FONT, folder.native("res/fonts/inter.ttf"));
  ResFolderModule::folder = folder.native() / "res";
  fyrne::gui::testing::HeadlessGuiBackend backend;
  fyrne::System& system = host().system();
  ASSERT_TRUE(system.loadModule<fyrne::gui::GuiModule>(&backend).hasValue());
  ASSERT_TRUE(system.loadModule<ResFolderModule>().hasValue());
  ASSERT_TRUE(system.start().hasValue());
  GuiController controller(system.context(), fyrne::getLogger("app.gui"));
  // Initialization needs no window, so it succeeds here and the failure belongs to `start()`
  // alone.
  ASSERT_OK(controller.initialize());
  fyrne::Result<fyrne::Nothing> started = controller.start();
  ASSERT_FALSE(started.hasValue());
  EXPECT_EQ(started.error().message(), "Failed to create main window: Main window not available, window creation not possible");
}

}  // namespace
}  // namespace qeth::app
