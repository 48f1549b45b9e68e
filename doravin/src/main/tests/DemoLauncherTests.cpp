// The demo of `bash tools/run.sh` as a newcomer meets it: tools/demo/demo.py run with the built
// program on the test's X server, its demo folder inside the test's private folders.
#include <errno.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fyrne/gfx/Image.h"
#include "support/ProgramRun.h"
#include "support/WindowScreenshot.h"
#include "support/XWindows.h"

// After gtest: Xlib's macros (None) would clash with its names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qeth::program::testing {
namespace {

constexpr std::uint32_t kViewBackground = 0x1d2330;
const std::string kDemo = std::string(FYRNE_SOURCE_DIR) + "/tools/demo";

nlohmann::json readJson(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// The colour "#rrggbb" as 0xRRGGBB.
std::uint32_t colourOf(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16)); }

bool near(const std::uint8_t* pixel, std::uint32_t colour) {
  const int expected[] = {static_cast<int>(colour >> 16) & 0xFF, static_cast<int>(colour >> 8) & 0xFF,
                          static_cast<int>(colour) & 0xFF};
  for (int channel = 0; channel < 3; ++channel) {
    if (std::abs(pixel[channel] - expected[channel]) > 2) {
      return false;
    }
  }
  return true;
}

// Whether some pixel of the window's rectangle from (left, top) to (right, bottom) has the colour.
bool showsColour(const fyrne::gfx::Image& image, std::uint32_t colour, int left, int top, int right, int bottom) {
  for (int y = std::max(top, 0); y < std::min(bottom, image.size.y); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, image.size.x); ++x) {
      if (near(image.data + (static_cast<std::size_t>(y) * image.size.x + x) * 4, colour)) {
        return true;
      }
    }
  }
  return false;
}

// The buttons in the style's accent colour (or its hover colour, under the pointer) one above
// the other: runs of at least 8 rows that hold 100 or more such pixels each.
std::size_t accentButtons(const fyrne::gfx::Image& image) {
  std::size_t buttons = 0;
  int rows = 0;
  for (int y = 0; y < image.size.y; ++y) {
    int accent = 0;
    for (int x = 0; x < image.size.x; ++x) {
      const std::uint8_t* pixel = image.data + (static_cast<std::size_t>(y) * image.size.x + x) * 4;
      accent += near(pixel, 0x4c7fe0) || near(pixel, 0x6291ea) ? 1 : 0;
    }
    rows = accent >= 100 ? rows + 1 : 0;
    buttons += rows == 8 ? 1 : 0;
  }
  return buttons;
}

// One run of the launcher, its output read line by line.
class DemoRun {
public:
  DemoRun(const fs::path& folder, const std::map<std::string, std::string>& environment)
      : m_run({"/usr/bin/python3", kDemo + "/demo.py", "--program", QETH_DORAVIN_EXECUTABLE, "--folder", folder.string(),
               "--modules", QETH_SIGNIN_SERVER_MODULES},
              environment) {}

  bool waitForOutput(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const bool found = eventually([&] { return output().find(text) != std::string::npos; }, limit);
    EXPECT_TRUE(found) << "no \"" << text << "\" in the launcher's output:\n" << output();
    return found;
  }
  const std::string& output() { return m_run.output(); }
  ProgramRun& process() noexcept { return m_run; }

  // Every process id the launcher printed: its servers' and the program's.
  std::set<pid_t> printedPids() {
    std::set<pid_t> pids;
    const std::regex pattern("\\(pid ([0-9]+)\\)");
    const std::string& text = output();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      pids.insert(static_cast<pid_t>(std::stol((*it)[1].str())));
    }
    return pids;
  }

  // Ends the demo as Ctrl+C does; its exit code.
  std::optional<int> interrupt() {
    kill(m_run.pid(), SIGINT);
    return m_run.waitForExit(std::chrono::seconds(60));
  }

private:
  ProgramRun m_run;
};

class DemoLauncherTest : public ::testing::Test {
protected:
  DemoLauncherTest() {
    // The launcher points the program at its own servers and folders.
    m_folders.unset("DORAVIN_CLOUD_API_ENDPOINT");
    m_folders.unset("DORAVIN_SIGNIN_ENDPOINT");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_screenshots = fs::path(QETH_TEST_ARTIFACTS) / (std::string(test->test_suite_name()) + "." + test->name());
    std::error_code ignored;
    fs::remove_all(m_screenshots, ignored);
  }

  fs::path demoFolder() const { return m_folders.root() / "demo"; }

  // The program's one window, once it shows the views' background at a fixed point; 0 when it
  // did not appear.
  Window waitForWindow(DemoRun& run) {
    Window window = 0;
    EXPECT_TRUE(eventually([&] {
      const std::vector<Window> windows = m_x.named("Doravin");
      window = windows.size() == 1 ? windows.front() : 0;
      return window != 0 && m_x.pixel(window, 8, 8) == kViewBackground;
    }, std::chrono::seconds(120))) << run.output();
    return window;
  }

  void screenshot(Window window, const std::string& step) {
    const std::optional<fyrne::gfx::Image> image = readWindowImage(m_x.display(), window);
    ASSERT_TRUE(image);
    fs::create_directories(m_screenshots);
    const std::string name = (m_screenshots / (std::string(m_step < 10 ? "0" : "") + std::to_string(m_step) + "-" + step)).string();
    ++m_step;
    EXPECT_TRUE(fyrne::gfx::testing::saveImageScreenshot(*image, name));
  }

  // The requests the cloud stand-in logged so far.
  std::vector<nlohmann::json> cloudRequests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream in(demoFolder() / "logs" / "cloud-requests.jsonl");
    for (std::string line; std::getline(in, line);) {
      requests.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return requests;
  }

  static void expectAllEnded(const std::set<pid_t>& pids) {
    for (const pid_t pid : pids) {
      EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " still runs";
    }
  }

  ProgramFolders m_folders;
  XWindows m_x;
  fs::path m_screenshots;
  int m_step = 1;
};

TEST_F(DemoLauncherTest, SignsInThroughTheOpenerShowsTheCatalogAndStopsEverythingOnInterrupt) {
  ASSERT_NE(m_x.display(), nullptr);
  const nlohmann::json catalog = readJson(kDemo + "/catalog.json");
  std::set<long long> stores;
  for (const nlohmann::json& store : catalog.at("stores")) {
    stores.insert(store.at("id").get<long long>());
  }
  // The grid lists the products by name: the first card shows the picture of the first name.
  const nlohmann::json first = *std::min_element(catalog.at("products").begin(), catalog.at("products").end(),
                                                 [](const auto& a, const auto& b) { return a.at("name") < b.at("name"); });
  const std::uint32_t firstPicture = colourOf(first.at("color"));

  std::set<pid_t> started;
  {
    DemoRun run(demoFolder(), m_folders.environment());
    ASSERT_TRUE(run.waitForOutput("building the demo content"));
    ASSERT_TRUE(run.waitForOutput("Ctrl+C stops everything"));
    EXPECT_NE(run.output().find("\"Sign in\" signs in automatically as \"demo\""), std::string::npos);
    const Window window = waitForWindow(run);
    ASSERT_NE(window, 0U);

    // The sign-in view: a button in the accent colour for each store.
    const int width = m_x.attributes(window).width;
    const int height = m_x.attributes(window).height;
    ASSERT_TRUE(eventually([&] {
      const std::optional<fyrne::gfx::Image> image = readWindowImage(m_x.display(), window);
      return image && accentButtons(*image) == stores.size();
    })) << run.output();
    screenshot(window, "sign-in-view");

    // Return on the focused first store button, as a user presses it, once the window has the
    // keyboard focus (the program takes it when its window shows).
    ASSERT_TRUE(eventually([&] {
      Window focused = 0;
      int revert = 0;
      XGetInputFocus(m_x.display(), &focused, &revert);
      return focused == window;
    }));
    const KeyCode key = XKeysymToKeycode(m_x.display(), XK_Return);
    XTestFakeKeyEvent(m_x.display(), key, True, CurrentTime);
    XTestFakeKeyEvent(m_x.display(), key, False, CurrentTime);
    XSync(m_x.display(), False);

    // Signed in through the opener and a later instance: every store's catalog is asked for.
    std::set<long long> asked;
    EXPECT_TRUE(eventually([&] {
      for (const nlohmann::json& request : cloudRequests()) {
        if (request.is_object() && request.at("path") == "/client/api/v4/productvariants/details") {
          const nlohmann::json body = nlohmann::json::parse(request.at("body").get<std::string>(), nullptr, false);
          if (body.is_object() && body.contains("partnerId")) {
            asked.insert(body.at("partnerId").get<long long>());
          }
        }
      }
      return asked == stores;
    })) << run.output();
    // The later instance hands the redirect over before it ends: its end may come after the catalogs.
    std::string opener;
    EXPECT_TRUE(eventually([&] {
      std::ifstream openerLog(demoFolder() / "logs" / "opener.log");
      opener.assign(std::istreambuf_iterator<char>(openerLog), std::istreambuf_iterator<char>());
      return opener.find("the later instance ended with") != std::string::npos;
    })) << opener;
    EXPECT_NE(opener.find("signed in as demo"), std::string::npos) << opener;
    EXPECT_NE(opener.find("the later instance ended with 0"), std::string::npos) << opener;

    // The first card's picture in the grid's top left part.
    EXPECT_TRUE(eventually([&] {
      const std::optional<fyrne::gfx::Image> image = readWindowImage(m_x.display(), window);
      return image && showsColour(*image, firstPicture, 0, height / 5, width / 2, height * 4 / 5);
    })) << run.output();
    screenshot(window, "catalog");

    started = run.printedPids();
    EXPECT_GE(started.size(), 4U) << run.output();
    EXPECT_EQ(run.interrupt(), 0) << run.output();
    EXPECT_NE(run.output().find("doravin ended with exit code 0"), std::string::npos) << run.output();
    expectAllEnded(started);
  }

  // A second run reuses the content and the certificates, and ends the same way.
  const fs::path manifest = demoFolder() / "content" / "manifest.json";
  const fs::file_time_type built = fs::last_write_time(manifest);
  DemoRun again(demoFolder(), m_folders.environment());
  ASSERT_TRUE(again.waitForOutput("reusing the demo content"));
  ASSERT_TRUE(again.waitForOutput("doravin runs"));
  const Window window = waitForWindow(again);
  ASSERT_NE(window, 0U);
  // The new sign-in server does not know the saved sign-in: the user signs in again.
  EXPECT_TRUE(eventually([&] {
    const std::optional<fyrne::gfx::Image> image = readWindowImage(m_x.display(), window);
    return image && accentButtons(*image) == stores.size();
  })) << again.output();
  screenshot(window, "second-run");
  const std::set<pid_t> restarted = again.printedPids();
  EXPECT_EQ(again.interrupt(), 0) << again.output();
  expectAllEnded(restarted);
  EXPECT_EQ(fs::last_write_time(manifest), built);
  EXPECT_EQ(again.output().find("building the demo content"), std::string::npos);
}

}  // namespace
}  // namespace qeth::program::testing
