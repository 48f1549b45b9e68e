// A new user's whole road through the program on one home folder, as one story: the first start,
// the sign-in through the browser, the catalog, a search, a download watched in the task side bar,
// the product's assets with a preview played, the privacy switches, the sign-out and the closed
// window; then a second start that finds everything as the user left it. Every step checks one
// element by its id and text and one pixel on screen, and keeps a screenshot. An earlier version
// left files in the program's data folder open to others: from the first start on, and after the
// whole road, every file and folder there is the user's alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/PrivacySettings.h"
#include "app/model/ProductInstalledTag.h"
#include "cloud/model/AuthData.h"
#include "fyrne/gui/Element.h"
#include "support/AssetEndToEndTest.h"
#include "support/ElementGeometry.h"
// Last: Xlib defines macros that other headers use as names.
#include "support/XWindows.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;

// The product the user downloads: "Synth Bass", whose version has assets with previews.
constexpr long long kProductId = AssetScenario::kInstalledVariantId;
const std::string kProductName = "Synth Bass";
// What the user types into the product search, and the products it keeps.
const std::string kSearch = "bass";
const std::vector<long long> kSearchHits = {505, 506, 507};
// The control name of the held first answer of the client details: the start view shows until
// the test releases it.
constexpr const char* kStartHold = "first-start";
// The settings side bar's entries.
constexpr const char* kAccountEntry = "1";
constexpr const char* kPrivacyEntry = "2";

class UiJourneyTest : public AssetEndToEndTest {
protected:
  // The catalog with its pictures, the downloaded product's package and the assets with their
  // previews, all served by nginx; the first client details answer held until kStartHold.
  CloudScenario journeyScenario() {
    assets().makePreviews(m_nginx.servedFile("previews"), m_nginx.url("/files/previews"));
    CloudScenario scenario = servedCatalog([&](CloudScenario& routes) { assets().addTo(routes); });
    nlohmann::json answers = CloudScenario::answer(scenario.clientDetails());
    answers.insert(answers.begin(), answers.at(0));
    answers[0]["waitFor"] = kStartHold;
    scenario.routes[CloudScenario::route("GET", "/clientdetails")] = answers;
    return scenario;
  }

  // The servers and the program's environment as a new user's desktop has it: a documents folder
  // in the home folder and a temporary folder of its own; of the program's data only what an
  // earlier version left open to others, no settings.
  void prepareJourney() {
    prepareServing(journeyScenario());
    fs::create_directories(m_folders.root() / "home" / "Documents");
    fs::create_directories(m_folders.root() / "tmp");
    driver().setEnvironment("TMPDIR", (m_folders.root() / "tmp").string());
    plantEarlierVersionsFiles();
  }

  fs::path dataFolder() const { return m_folders.data() / "Brenthaval" / "Doravin"; }
  // Folders 0755 and files 0644, as an earlier version wrote them: its telemetry backup (with no
  // records), the cache's state (of no entries) and an extraction protocol of a product gone since.
  void plantEarlierVersionsFiles() const {
    const std::vector<std::uint8_t> backup =
        nlohmann::json::to_msgpack({{"logs", nlohmann::json::array()}, {"metrics", nlohmann::json::array()}});
    const std::vector<std::pair<std::string, std::string>> files = {
        {"logs/tlm.bak", std::string(backup.begin(), backup.end())},
        {"cache/.httpcache", R"({"files":[]})"},
        {"protocol/9999_9999.protocol", "earlier"},
    };
    for (const auto& [name, content] : files) {
      fs::create_directories((dataFolder() / name).parent_path());
      std::ofstream(dataFolder() / name, std::ios::binary) << content;
      fs::permissions(dataFolder() / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
    }
    for (const char* folder : {"", "logs", "cache", "protocol"}) {
      fs::permissions(dataFolder() / folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
    }
  }
  // Every file of the data folder, at any depth, is readable and writable by its owner alone and
  // every folder (the data folder too) enterable by its owner alone. The paths of its regular
  // files, relative to it.
  std::vector<std::string> expectPrivateDataFolder(const std::string& when) {
    std::vector<std::string> files;
    const auto expectPrivate = [&](const fs::path& path) {
      const fs::file_status status = fs::symlink_status(path);
      EXPECT_EQ(status.permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
          << when << ": " << path << " is open to others";
    };
    expectPrivate(dataFolder());
    std::error_code error;
    for (fs::recursive_directory_iterator it(dataFolder(), error), end; !error && it != end; it.increment(error)) {
      expectPrivate(it->path());
      if (it->is_regular_file()) {
        files.push_back(fs::relative(it->path(), dataFolder()).string());
      }
    }
    EXPECT_FALSE(error) << when << ": " << error.message();
    return files;
  }

  // The element of `id` shows `text`: its own text, or a text displayed below it (a button's
  // caption, a view's title).
  bool showsText(const Element& element, const std::string& text) {
    return element.isValid() && (ProgramDriver::text(element) == text || driver().byText(text, element).isValid());
  }
  void expectIdShows(const std::string& id, const std::string& text) {
    EXPECT_TRUE(driver().waitUntil("\"" + text + "\" in \"" + id + "\"", [&] { return showsText(driver().byId(id), text); }))
        << id << " shows " << ::testing::PrintToString(driver().texts(driver().byId(id)));
  }
  // The same for an element found inside another (a card's or a row's parts).
  void expectPartShows(const std::function<Element()>& parent, const std::string& id, const std::string& text) {
    const auto find = [&] { return ProgramDriver::byId(id, parent()); };
    EXPECT_TRUE(driver().waitUntil("\"" + text + "\" in \"" + id + "\"", [&] { return showsText(find(), text); },
                                   std::chrono::seconds(60)))
        << id << " shows " << ::testing::PrintToString(driver().texts(find()));
  }

  // The screen shows `colour` at the fractions of the width and height of the element that
  // `find` gives (looked up anew on every frame: a list places its cards a frame late).
  void expectPixel(const std::string& what, const std::function<Element()>& find, float x, float y,
                   std::uint32_t colour) {
    std::optional<std::uint32_t> shown;
    EXPECT_TRUE(driver().waitUntil(what + " on screen", [&] {
      const Element element = find();
      if (!element.isValid() || !element.displayed()) {
        return false;
      }
      const fyrne::gfx::Rect<float> box = ProgramDriver::rect(element);
      shown = driver().pixel(static_cast<int>(box.xy.x + box.wh.x * x), static_cast<int>(box.xy.y + box.wh.y * y));
      return shown && closeColors(*shown, colour);
    }, std::chrono::seconds(15)))
        << what << std::hex << ": expected " << colour << ", shown " << shown.value_or(0);
  }
  // The element's own fill shows 8 points right of and below its top-left corner.
  void expectFillOf(const std::string& what, const std::function<Element()>& find) {
    const Element element = find();
    ASSERT_TRUE(element.isValid()) << what;
    const std::optional<std::uint32_t> fill = ProgramDriver::fillColor(element);
    ASSERT_TRUE(fill.has_value()) << what << " has no fill colour";
    const fyrne::gfx::Rect<float> box = ProgramDriver::rect(element);
    const float x = 8.0f / std::max(box.wh.x, 1.0f);
    const float y = 8.0f / std::max(box.wh.y, 1.0f);
    expectPixel(what, find, x, y, *fill);
  }
  Element card(long long variantId) { return ProgramDriver::byId(cardId(variantId), grid()); }
  // The centre of the card's picture shows the product's picture.
  void expectCardPicture(long long variantId) {
    expectPixel("the picture of " + std::to_string(variantId),
                [&] { return ProgramDriver::byId("productPicture", card(variantId)); }, 0.5f, 0.5f,
                static_cast<std::uint32_t>(std::stoul(CatalogScenario::pictureColor(variantId), nullptr, 16)));
  }

  // Shows the product's card alone by searching its name.
  void searchCard(long long variantId, const std::string& name) {
    search(name);
    ASSERT_TRUE(waitForCards("the card of " + name, {cardId(variantId)}));
  }

  // Opens the settings panel (waiting for the end of its transition) on the page of the side
  // bar's entry.
  void openSettingsPage(const char* entry, const std::string& pageId) {
    const auto panelHeight = [&] {
      const Element panel = driver().byId("settingsPanel");
      return panel.isValid() ? ProgramDriver::rect(panel).wh.y : 0.0f;
    };
    if (panelHeight() == 0.0f) {
      driver().click(driver().byId("settingsButton"));
    }
    ASSERT_TRUE(driver().waitUntil("the settings panel open",
                                   [&] { return panelHeight() == ElementGeometry::openSettingsHeight(driver()); }))
        << panelHeight();
    ASSERT_TRUE(clickEntry("settingsCategory", entry));
    ASSERT_TRUE(waitForElement(pageId));
  }
  static bool switchedOn(const Element& element) {
    using fyrne::gui::detail::kProp;
    return ProgramDriver::prop<bool>(element, kProp<"value">).value_or(false);
  }
  // Both privacy switches show off, and the record holds them off.
  void expectPrivacySwitchesOff() {
    const Element page = driver().byId("settingsPrivacyPage");
    EXPECT_TRUE(driver().waitUntil("both switches off", [&] {
      const std::optional<app::model::PrivacySettings> settings = driver().component<app::model::PrivacySettings>(driver().dataRoot());
      return settings && !settings->enableDiagnostics && !settings->enableUsageStatistics &&
             !switchedOn(inside(page, "diagnosticInformation")) && !switchedOn(inside(page, "usageStatistics"));
    }));
    expectIdShows("diagnosticInformation", "Diagnostic information");
    expectIdShows("usageStatistics", "Usage statistics");
  }

  // The sign-in from the sign-in view: the store's button, the browser stand-in and a later
  // instance of the program that hands the redirect over.
  void signIn() {
    const std::size_t laterRuns = opener().laterExitCodes().size();
    ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
    ASSERT_TRUE(waitForSyncedMainView());
    // The later instance hands the redirect over before it ends: its end may come after the view.
    ASSERT_TRUE(driver().waitUntil("the later instance's end",
                                   [&] { return opener().laterExitCodes().size() > laterRuns; }));
    const std::vector<int> exits = opener().laterExitCodes();
    ASSERT_EQ(exits.size(), laterRuns + 1) << "one later instance";
    EXPECT_EQ(exits.back(), 0) << opener().output();
  }

  // Closes the main window as a window manager does, with a WM_DELETE_WINDOW message to it;
  // waits until the loop has ended, then lets the program quit.
  void closeWindow() {
    const auto window = static_cast<Window>(SDL_GetNumberProperty(SDL_GetWindowProperties(driver().sdlWindow()),
                                                                  SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    ASSERT_NE(window, 0U) << "no X window";
    XWindows x;
    ASSERT_NE(x.display(), nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    ASSERT_NE(XSendEvent(x.display(), window, False, NoEventMask, &event), 0);
    XFlush(x.display());
    ASSERT_TRUE(driver().waitUntil("the loop's end", [&] { return driver().endResult().has_value(); }));
    EXPECT_EQ(*driver().endResult(), SDL_APP_SUCCESS);
    driver().stop();
  }

  // The saved user data as python3's msgpack decodes it (the core tests' decoder); null when
  // it cannot be read.
  nlohmann::json savedUserData() {
    const fs::path file = m_folders.find("doravin.conf");
    if (file.empty()) {
      return nullptr;
    }
    const std::string command = "/usr/bin/python3 " +
                                app::testing::quoted(std::string(FYRNE_SOURCE_DIR) + "/fyrne/core/tests/decode_binary.py") +
                                " msgpack " + app::testing::quoted(file);
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
      return nullptr;
    }
    char buffer[4096];
    for (std::size_t count = 0; (count = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
      output.append(buffer, count);
    }
    return nlohmann::json::parse(output, nullptr, false);
  }

  // The lines of the error log whose level is "error" or worse.
  std::vector<std::string> errorLines() {
    std::vector<std::string> found;
    const fs::path log = m_folders.find("error.jsonl");
    EXPECT_FALSE(log.empty()) << "no error log";
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
      const std::string level = entry.is_object() ? entry.value("lv", "") : "";
      if (!entry.is_object() || level == "error" || level == "critical") {
        found.push_back(line);
      }
    }
    return found;
  }
};

TEST_F(UiJourneyTest, ANewUsersWholeRoad) {
  ASSERT_NO_FATAL_FAILURE(prepareJourney());

  // ---- The first start, with no settings: the start view, then the sign-in view. What the
  // earlier version left open is the user's alone.
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForView("startView"));
  const std::vector<std::string> earlier = expectPrivateDataFolder("at the first start");
  for (const char* name : {"logs/tlm.bak", "cache/.httpcache", "protocol/9999_9999.protocol"}) {
    EXPECT_NE(std::find(earlier.begin(), earlier.end(), name), earlier.end()) << name;
  }
  expectIdShows("productName", "Doravin");
  expectViewFill("startView");
  driver().screenshot("start");
  servers().api().release(kStartHold);
  ASSERT_TRUE(waitForView("signInView"));
  expectIdShows("signInView", "Sign in with Quarry Instruments");
  expectViewFill("signInView");
  driver().screenshot("sign-in");

  // ---- Signed in through the browser and a later instance: every product of the catalog.
  ASSERT_NO_FATAL_FAILURE(signIn());
  ASSERT_TRUE(waitForCards("the catalog's products", cardIds(CatalogScenario::products())));
  expectIdShows("itemCount", countText(CatalogScenario::products().size()));
  EXPECT_FALSE(driver().byId("assetBrowser").isValid()) << "the asset browser shows beside the products";
  // The first card of the grid (in the order by name) shows its picture.
  expectCardPicture(std::stoll(shownCardIds().front().substr(std::string("product-").size())));
  driver().screenshot("catalog");

  // ---- A search: the matching cards.
  search(kSearch);
  std::vector<std::string> hits;
  for (const long long id : kSearchHits) {
    hits.push_back(cardId(id));
  }
  ASSERT_TRUE(waitForCards("the cards matching \"" + kSearch + "\"", hits));
  expectIdShows("itemCount", countText(kSearchHits.size()));
  for (const long long id : kSearchHits) {
    expectCardPicture(id);
  }
  driver().screenshot("search");

  // ---- "Download" on the card: the dialog, confirmed.
  const Element download = ProgramDriver::byId("productDownloadButton", card(kProductId));
  ASSERT_TRUE(download.isValid());
  clickInView(download);
  ASSERT_TRUE(waitForElement("downloadDialog"));
  const Element dialog = driver().byId("downloadDialog");
  EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupTitle")), "Download " + kProductName + " Standard");
  expectIdShows("popupConfirm", "Download");
  expectFillOf("the dialog's box", [&] { return inside(driver().byId("downloadDialog"), "popupTitle").parent(); });
  driver().screenshot("download-dialog");
  driver().click(inside(dialog, "popupConfirm"));
  ASSERT_TRUE(waitForGone("downloadDialog"));

  // ---- The task side bar shows the task to its end; the card reads "Installed".
  const std::string taskRow = "taskRow." + std::to_string(kProductId);
  ASSERT_TRUE(waitForView(taskRow));
  const auto rowOfTask = [&] { return driver().byId(taskRow); };
  expectPartShows(rowOfTask, "taskName", kProductName + " - Standard");
  expectPartShows(rowOfTask, "taskLabel", "Complete");
  expectViewFill("taskSideBar");
  driver().screenshot("task-complete");
  const fyrne::EntityId entity = product(kProductId);
  EXPECT_TRUE(has<app::model::ProductInstalledTag>(entity));
  ASSERT_NO_FATAL_FAILURE(searchCard(kProductId, kProductName));
  expectPartShows([&] { return card(kProductId); }, "productState", "Installed");
  expectCardPicture(kProductId);
  EXPECT_EQ(treeOf(installPathOf(entity)), CatalogScenario::installedFiles());
  driver().screenshot("installed");

  // ---- "Browse assets": the table with its waveforms; a double click plays a preview.
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(kProductId, AssetScenario::installedAssets().size()));
  expectIdShows("assetResultCount", std::to_string(AssetScenario::installedAssets().size()) + " results");
  const Element waveform = ProgramDriver::byId("assetWaveform." + std::to_string(AssetScenario::kLongTone),
                                               row(AssetScenario::kLongTone));
  using fyrne::gui::detail::kProp;
  const std::optional<std::uint32_t> waveColour = ProgramDriver::colorProp(waveform, kProp<"color">);
  ASSERT_TRUE(waveColour) << "the waveform's style gives no colour";
  expectPixel("the long tone's waveform", [&] { return waveform; }, 0.5f, 0.5f, *waveColour);
  driver().screenshot("assets");
  // The row picked first shows the player with its asset; a double click on it plays.
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  expectIdShows("assetPlayerName", AssetScenario::installedAsset(AssetScenario::kLongTone).fileName);
  driver().doubleClick(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForPlaying("the long tone playing"));
  const float started = cursorFraction();
  EXPECT_TRUE(driver().waitUntil("the cursor moving", [&] { return cursorFraction() > started; })) << started;
  expectViewFill("assetPlayer");
  driver().screenshot("preview-playing");

  // ---- Settings → Privacy: both switches off.
  ASSERT_NO_FATAL_FAILURE(openSettingsPage(kPrivacyEntry, "settingsPrivacyPage"));
  for (const char* id : {"diagnosticInformation", "usageStatistics"}) {
    if (switchedOn(driver().byId(id))) {
      driver().click(driver().byId(id));
    }
  }
  expectPrivacySwitchesOff();
  expectViewFill("settingsPanel");
  driver().screenshot("privacy-off");

  // ---- Account → "Log Out", confirmed: the sign-in view.
  const std::optional<cloud::model::AuthData> tokens = driver().component<cloud::model::AuthData>(driver().dataRoot());
  ASSERT_TRUE(tokens && !tokens->refresh_token.empty());
  ASSERT_NO_FATAL_FAILURE(openSettingsPage(kAccountEntry, "logOut"));
  expectIdShows("signedIn", "Signed in");
  driver().click(driver().byId("logOut"));
  ASSERT_TRUE(waitForElement("logoutPopup"));
  expectIdShows("popupTitle", "Log out of Doravin?");
  driver().screenshot("log-out-question");
  driver().click(inside(driver().byId("logoutPopup"), "popupConfirm"));
  ASSERT_TRUE(waitForView("signInView"));
  expectIdShows("signInView", "Sign in with Quarry Instruments");
  expectViewFill("signInView");
  driver().screenshot("signed-out");

  // ---- The window closed: the loop ends with success; the saved data holds no token.
  ASSERT_NO_FATAL_FAILURE(closeWindow());
  const nlohmann::json saved = savedUserData();
  ASSERT_TRUE(saved.is_object()) << saved.dump();
  const std::string savedText = saved.dump();
  for (const std::string& token : {tokens->access_token, tokens->refresh_token}) {
    EXPECT_EQ(savedText.find(token), std::string::npos) << "a token is kept in doravin.conf";
  }
  if (saved.contains("AuthData")) {
    EXPECT_EQ(saved["AuthData"].value("access_token", ""), "");
    EXPECT_EQ(saved["AuthData"].value("refresh_token", ""), "");
  }

  // ---- Whatever the first run wrote in the data folder (settings, logs, the cache's state and
  // its copies of pictures and previews, the extraction protocols) is the user's alone.
  const std::vector<std::string> written = expectPrivateDataFolder("after the first run");
  const auto wrote = [&](const std::function<bool(const std::string&)>& match) {
    return std::any_of(written.begin(), written.end(), match);
  };
  EXPECT_TRUE(wrote([](const std::string& name) { return name == "doravin.conf"; }));
  EXPECT_TRUE(wrote([](const std::string& name) { return name == "logs/error.jsonl"; }));
  EXPECT_TRUE(wrote([](const std::string& name) { return name == "cache/.httpcache"; }));
  EXPECT_TRUE(wrote([](const std::string& name) { return name.ends_with(".png") && name.starts_with("cache/"); }))
      << "a cached picture";
  EXPECT_TRUE(wrote([](const std::string& name) { return name.ends_with(".opus") && name.starts_with("cache/"); }))
      << "a cached preview";
  EXPECT_TRUE(wrote([](const std::string& name) {
    return name.starts_with("protocol/" + std::to_string(kProductId) + "_") && name.ends_with(".protocol");
  })) << "the product's extraction protocol";
  EXPECT_TRUE(wrote([](const std::string& name) { return name == "protocol/9999_9999.protocol"; }));

  // ---- The second start with the same home: the sign-in view; once signed in again the
  // product is still installed and the privacy switches are still off.
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForView("signInView"));
  expectIdShows("signInView", "Sign in with Quarry Instruments");
  expectViewFill("signInView");
  driver().screenshot("second-start");
  ASSERT_NO_FATAL_FAILURE(signIn());
  // The settings panel opens as the user left it; the cogwheel closes it over the products.
  if (driver().byId("settingsPanel").isValid()) {
    driver().click(driver().byId("settingsButton"));
    ASSERT_TRUE(waitForGone("settingsPanel"));
  }
  ASSERT_NO_FATAL_FAILURE(searchCard(kProductId, kProductName));
  expectPartShows([&] { return card(kProductId); }, "productState", "Installed");
  expectCardPicture(kProductId);
  EXPECT_TRUE(has<app::model::ProductInstalledTag>(product(kProductId)));
  driver().screenshot("still-installed");
  ASSERT_NO_FATAL_FAILURE(openSettingsPage(kPrivacyEntry, "settingsPrivacyPage"));
  expectPrivacySwitchesOff();
  expectViewFill("settingsPanel");
  driver().screenshot("privacy-still-off");
  ASSERT_NO_FATAL_FAILURE(closeWindow());

  // ---- Neither run logged an error.
  EXPECT_EQ(errorLines(), std::vector<std::string>{});

  // ---- And whatever the second run wrote there too.
  (void)expectPrivateDataFolder("after the second run");
}

}  // namespace
}  // namespace qeth::program::testing
