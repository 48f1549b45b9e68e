// Failures as a user meets them: each shows where the user looks, says what failed in plain words
// and what to do, and leaves the buttons in a state that matches: a download whose server refuses,
// stops answering or is killed mid-transfer, a preview that does not load, the cloud gone at
// "Refresh", a desktop without a folder chooser, the first catalog still loading, and a script
// handler that raises.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/tasks/PauseProductTask.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/AppStatus.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductTaskError.h"
#include "fyrne/Path.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptState.h"
#include "support/AssetEndToEndTest.h"
#include "support/DrawnGlyphs.h"
#include "support/ElementGeometry.h"
#include "support/ScriptErrorGuard.h"
#include "support/TasksEndToEndTest.h"
#include "support/WindowScreenshot.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;
using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

// A loopback port that nothing listens on: taken from the system, then let go.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) {
    close(fd);
  }
  return port;
}

class UiFailureTest : public TasksEndToEndTest {
protected:
  static constexpr long long kProduct = 503;  // "Tape Organ"

  // Signs in with every product downloadable, the product's archive at `url`.
  void signInWithDownloadAt(const std::string& url, const std::string& archiveName) {
    CloudScenario scenario = CatalogScenario().cloud();
    for (const CatalogScenario::Product& product : CatalogScenario::products()) {
      const bool failing = product.variantId == kProduct;
      addPackage(scenario, product.variantId * 10, product.variantId + 7000, failing ? archiveName : "product.zip",
                 failing && archiveName == kLargeArchive ? largeFiles() : packageFiles(), false);
    }
    const auto size = static_cast<long long>(fs::file_size(m_nginx.servedFile(archiveName)));
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kProduct + 7000) + "/download")] =
        CloudScenario::answer({{"url", url}, {"size", size}, {"checksum", "not checked"}});
    ASSERT_NO_FATAL_FAILURE(signInWith(scenario));
    ASSERT_TRUE(driver().waitUntil("every product in the own catalog", [&] {
      return childrenWith<app::model::ProductVariant>(driver().dataRoot()).size() == CatalogScenario::products().size();
    }));
  }

  // Signs in with every product downloadable (the archive of packageFiles(), the product's the
  // large one served slowly when `slow`), the fake cloud's routes changed by `change`.
  void signInWithEveryProductAnd(const std::function<void(CloudScenario&)>& change, bool slow = false) {
    CloudScenario scenario = CatalogScenario().cloud();
    for (const CatalogScenario::Product& product : CatalogScenario::products()) {
      const bool large = slow && product.variantId == kProduct;
      addPackage(scenario, product.variantId * 10, product.variantId + 7000, large ? kLargeArchive : "product.zip",
                 large ? largeFiles() : packageFiles(), false);
    }
    if (slow) {
      serveSlowly(scenario, kProduct + 7000, kLargeArchive);
    }
    change(scenario);
    ASSERT_NO_FATAL_FAILURE(signInWith(scenario));
    ASSERT_TRUE(driver().waitUntil("every product in the own catalog", [&] {
      return childrenWith<app::model::ProductVariant>(driver().dataRoot()).size() == CatalogScenario::products().size();
    }));
  }

  // Makes the connected partner's product groups answer `answer` while the fake cloud's control
  // `name` is on (servers().api().release(name)), as the first request of its catalog's sync.
  static void answerGroupsWhile(CloudScenario& scenario, const std::string& name, const nlohmann::json& answer) {
    nlohmann::json& route = scenario.routes[CloudScenario::route("GET", "/productGroups")];
    nlohmann::json when = nlohmann::json::object();
    when["query"] = {{"partnerId", CatalogScenario::kConnectedPartnerId}};
    when["control"] = name;
    nlohmann::json controlled = nlohmann::json::object();
    controlled["when"] = when;
    controlled["answers"] = nlohmann::json::array();
    controlled["answers"].push_back(answer);
    route.insert(route.begin(), controlled);
  }

  // The requests for the connected partner's product groups so far.
  std::size_t partnerGroupRequests() {
    std::size_t count = 0;
    for (const nlohmann::json& request : servers().api().requestsTo("/client/api/v4/productGroups")) {
      count += request.at("query") == "partnerId=" + std::to_string(CatalogScenario::kConnectedPartnerId) ? 1 : 0;
    }
    return count;
  }

  // The task side bar slides open as a task starts; the screenshots show it at its full width.
  void waitForSideBarOpen() {
    const Element sideBar = driver().byId("taskSideBar");
    ASSERT_TRUE(driver().waitUntil("the task side bar open", [&] { return sideBar.getLayoutRect().wh.x >= 240.0f; }));
  }

  // The failed task's row says "The download failed: " and `cause` and offers retry and cancel;
  // the card says the cause and offers Retry where Download stood, and its menu button is enabled
  // and offers the same and the folder.
  void expectFailedTask(const std::string& cause) {
    ASSERT_NO_FATAL_FAILURE(waitForSideBarOpen());
    EXPECT_EQ(rowText(kProduct, "taskError"), "The download failed: " + cause);
    EXPECT_EQ(rowButtons(kProduct), (std::vector<std::string>{"retry", "cancel"}));
    EXPECT_EQ(ProgramDriver::prop<std::string>(rowPart(kProduct, "retry"), kProp<"title">), std::optional<std::string>("Retry"));
    ASSERT_NO_FATAL_FAILURE(showCard(kProduct));
    const Element card = driver().byId(cardId(kProduct));
    const Element menuButton = ProgramDriver::byId("productContextButton", card);
    ASSERT_TRUE(driver().waitUntil("the card's menu button enabled",
                                   [&] { return menuButton.displayed() && !disabled(menuButton); }));
    std::string capitalised = cause;
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    EXPECT_EQ(ProgramDriver::text(inside(card, "productProblem")), capitalised);
    EXPECT_FALSE(inside(card, "productDownloadButton").isValid());
    const Element retry = inside(card, "productRetryButton");
    EXPECT_TRUE(retry.isValid() && !disabled(retry));
    clickInView(menuButton);
    ASSERT_TRUE(waitForElement("productContextMenu"));
    std::vector<std::string> entries;
    const Element items = ProgramDriver::byId("dropDownItems", driver().byId("productContextMenu"));
    for (const Element& item : ProgramDriver::children(items)) {
      entries.push_back(std::string(item.id()) + ": " + ProgramDriver::text(item));
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"retry: Retry", "cancel: Cancel", "reveal: Show in folder"}));
  }
};

TEST_F(UiFailureTest, ARefusedDownloadSaysTheServerIsOutOfReachAndTheCardOffersRetryCancelAndFolder) {
  ASSERT_NO_FATAL_FAILURE(signInWithDownloadAt("https://127.0.0.1:" + std::to_string(closedPort()) + "/files/product.zip",
                                               "product.zip"));
  request(kProduct, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForLabel(kProduct, "Error"));
  ASSERT_NO_FATAL_FAILURE(expectFailedTask("cannot reach the download server. Check the connection and retry"));
  driver().screenshot("refused");

  // The card's "Cancel" ends the task as the row's does.
  driver().click(ProgramDriver::byId("cancel", driver().byId("productContextMenu")));
  ASSERT_TRUE(driver().waitUntil("the task's row gone", [&] { return !row(kProduct).isValid(); }));
  ASSERT_TRUE(waitForDownloadOffered(kProduct));
  driver().screenshot("cancelled-from-card");
}

TEST_F(UiFailureTest, AStalledDownloadSaysTheServerStoppedAnsweringWithinSeconds) {
  ASSERT_NO_FATAL_FAILURE(signInWithDownloadAt(m_nginx.url(std::string("/stall/") + kLargeArchive), kLargeArchive));
  request(kProduct, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForLabel(kProduct, "Downloading"));
  ASSERT_NO_FATAL_FAILURE(waitForSideBarOpen());
  driver().screenshot("stalling");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForLabel(kProduct, "Error", std::chrono::seconds(45)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40)) << "the stall took long to notice";
  ASSERT_NO_FATAL_FAILURE(expectFailedTask("the server stopped answering. Retry later"));
  driver().screenshot("stalled");
}

// The package server is killed mid-transfer while seven finished tasks fill the task side bar, so
// that the failed task's row lies below its view at the minimum size. The product's card and its
// row in the list say what stopped the download and offer Retry, inside the window and uncut at
// 1080 x 480 and 1920 x 1080; the row beside the side bar at 1080 x 480 ends the text in "…", and a
// click on it brings the task's row, with the whole text, into view. Once the server is back, the
// card's Retry resumes the partial archive with a Range request and installs the product.
TEST_F(UiFailureTest, AServerKilledMidDownloadIsSaidOnTheProductsCardWhoseRetryResumesIt) {
  using Geometry = ElementGeometry;
  using Rect = ElementGeometry::Rect;
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({kProduct}));
  ASSERT_NO_FATAL_FAILURE(installThroughCards({501, 502, 504, 505, 506, 507, 508}));
  request(kProduct, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("a megabyte downloaded", [&] {
    const auto current = task(kProduct);
    return current && current->downloadedSize.value > 1000 * 1000;
  }));
  ASSERT_EQ(::kill(m_nginx.pid(), SIGKILL), 0);
  ASSERT_TRUE(waitForLabel(kProduct, "Error"));
  EXPECT_EQ(rowText(kProduct, "taskError"),
            "The download failed: the server closed the connection. Retry resumes the download");
  const fs::path partial = partialArchive(kProduct);
  ASSERT_FALSE(partial.empty());
  const auto partialSize = fs::file_size(partial);
  ASSERT_GT(partialSize, 0U);
  ASSERT_LT(partialSize, fs::file_size(m_nginx.servedFile(kLargeArchive)));

  // The task's row, the side bar's last, lies below the list's view at the minimum size.
  const Element taskList = driver().byId("taskList");
  const auto rowWhollyInView = [&] {
    const Rect window = Geometry::windowRect(driver());
    const std::optional<Rect> view = Geometry::visibleRect(driver(), taskList.parent(), window);
    const std::optional<Rect> shown = Geometry::visibleRect(driver(), row(kProduct), window);
    return view && shown && shown->wh.y >= ProgramDriver::rect(row(kProduct)).wh.y - 0.5f &&
           Geometry::inside(*shown, *view);
  };
  EXPECT_FALSE(rowWhollyInView()) << "eight rows fit the side bar at 1080 x 480";
  driver().screenshot("killed-row-out-of-view");

  ASSERT_NO_FATAL_FAILURE(showCard(kProduct));
  const Element card = driver().byId(cardId(kProduct));
  const std::string cause = "The server closed the connection. Retry resumes the download";
  struct Case {
    int width;
    int height;
    const char* layout;  // the entry of the layout switch: "0" the grid, "1" the list
    bool whole;          // the cause shows whole, else it ends in "…"
  };
  const Case cases[] = {
      {1920, 1080, "0", true}, {1920, 1080, "1", true}, {1080, 480, "1", false}, {1080, 480, "0", true}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.layout[0] == '0' ? "card-" : "row-") + std::to_string(c.width) + "x" +
                             std::to_string(c.height);
    SCOPED_TRACE(name);
    ASSERT_TRUE(driver().resizeWindow(c.width, c.height));
    ASSERT_TRUE(clickEntry("layoutSwitch", c.layout));
    ASSERT_TRUE(driver().waitUntil("the card's cause and Retry", [&] {
      return inside(card, "productProblem").isValid() && inside(card, "productRetryButton").isValid();
    }));
    driver().frames(5);
    const Element problem = inside(card, "productProblem");
    const Element retry = inside(card, "productRetryButton");
    EXPECT_EQ(ProgramDriver::text(problem), cause);
    EXPECT_FALSE(inside(card, "productDownloadButton").isValid()) << "Retry stands where Download stood";
    EXPECT_FALSE(disabled(retry));
    EXPECT_EQ(ProgramDriver::text(ProgramDriver::children(retry).front()), "Retry");
    // Both lie wholly inside the card and the window, where nothing covers or cuts them.
    const Rect window = Geometry::windowRect(driver());
    for (const Element& element : {problem, retry}) {
      const Rect box = ProgramDriver::rect(element);
      const std::optional<Rect> shown = Geometry::visibleRect(driver(), element, window);
      EXPECT_TRUE(Geometry::inside(box, ProgramDriver::rect(card)))
          << Geometry::describe(element) << " " << Geometry::describe(box) << " in "
          << Geometry::describe(ProgramDriver::rect(card));
      ASSERT_TRUE(shown.has_value()) << Geometry::describe(element);
      EXPECT_TRUE(std::abs(shown->wh.x - box.wh.x) < 0.5f && std::abs(shown->wh.y - box.wh.y) < 0.5f)
          << Geometry::describe(element) << " cut to " << Geometry::describe(*shown) << " of "
          << Geometry::describe(box);
    }
    // Every glyph of the cause drawn inside its box, the whole text or its start and "…".
    driver().frames(2);
    const std::optional<fyrne::gfx::Image> image = fyrne::gfx::testing::readWindowImage(driver().sdlWindow());
    ASSERT_TRUE(image.has_value());
    const std::vector<DrawnGlyph> glyphs = drawnGlyphs(problem, *image);
    ASSERT_GT(glyphs.size(), 20U) << "the cause is hardly drawn";
    const Rect box = ProgramDriver::rect(problem);
    const std::string drawn = textLayoutOf(problem)->text();
    for (const DrawnGlyph& glyph : glyphs) {
      if (glyph.cluster < drawn.size() && drawn[glyph.cluster] == ' ') {
        continue;
      }
      EXPECT_TRUE(glyph.inked) << "glyph at byte " << glyph.cluster << " not drawn";
      EXPECT_TRUE(Geometry::inside(glyph.box, box))
          << "glyph at byte " << glyph.cluster << " " << Geometry::describe(glyph.box) << " outside "
          << Geometry::describe(box);
    }
    const std::optional<bool> cut = ProgramDriver::prop<bool>(problem, kProp<"textHasOverflow">);
    EXPECT_EQ(cut, std::optional<bool>(!c.whole)) << drawn;
    if (c.whole) {
      EXPECT_EQ(drawn, cause);
    }
    Geometry::expectNoCrossing(driver());
    driver().screenshot("killed-" + name);

    // Where the row cuts the cause, a click on it shows the task's row with the whole text.
    if (!c.whole) {
      ASSERT_FALSE(rowWhollyInView());
      driver().click(problem);
      ASSERT_TRUE(driver().waitUntil("the task's row wholly in view", rowWhollyInView));
      EXPECT_EQ(rowText(kProduct, "taskError"),
                "The download failed: the server closed the connection. Retry resumes the download");
      driver().screenshot("killed-task-row-brought-into-view");
    }
  }

  // The server back, the card's Retry goes on from the partial archive and installs the product.
  ASSERT_TRUE(m_nginx.restart());
  const std::size_t requestsBefore = slowRequests().size();
  clickInView(inside(card, "productRetryButton"));
  ASSERT_TRUE(driver().waitUntil("the product installed after Retry",
                                 [&] { return has<app::model::ProductInstalledTag>(product(kProduct)); },
                                 std::chrono::seconds(60)));
  const std::vector<std::string> requests = slowRequests();
  ASSERT_EQ(requests.size(), requestsBefore + 1) << ::testing::PrintToString(requests);
  EXPECT_NE(requests.back().find(" 206 "), std::string::npos) << requests.back();
  EXPECT_NE(requests.back().find("\"bytes=" + std::to_string(partialSize) + "-\""), std::string::npos)
      << requests.back();
  const fs::path folder = installPathOf(product(kProduct));
  EXPECT_EQ(readText(folder / "Read Me.txt"), "large");
  EXPECT_EQ(fs::file_size(folder / "Samples" / "noise.bin"), 10U * 1000 * 1000);
  EXPECT_FALSE(inside(card, "productProblem").isValid()) << "the cause stays after the task completed";
  driver().screenshot("retried-installed");
}

// Said under the list's top bar, where it has the list's width, while the bar keeps its count and
// Refresh whole: with the task side bar open beside the list, at two sizes.
TEST_F(UiFailureTest, TheCloudGoneAtRefreshIsSaidUnderTheListsTopBar) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  request(kProduct, Events::DownloadProductEvent{});
  ASSERT_NO_FATAL_FAILURE(waitForSideBarOpen());
  ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
      driver().dataRoot(), [](app::model::ProductListViewState& view) { view.textFilter.clear(); }));
  const std::string count = countText(CatalogScenario::products().size());
  ASSERT_TRUE(waitForIdText("itemCount", count));
  EXPECT_FALSE(driver().byId("listSyncProblem").isValid());
  servers().cloudAddress().stop();
  driver().click(driver().byId("refreshButton"));
  ASSERT_TRUE(waitForIdText("listSyncProblem",
                            "Refresh failed: cannot reach the service. Check the connection and press Refresh again."));
  const Element refresh = driver().byId("refreshButton");
  EXPECT_FALSE(disabled(refresh)) << "Refresh can be pressed again";
  EXPECT_TRUE(driver().byText("Refresh", refresh).isValid());
  EXPECT_FALSE(driver().byId("emptyListText").isValid());

  for (const auto& [width, height] : {std::pair{1200, 700}, std::pair{1080, 480}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    ASSERT_TRUE(driver().resizeWindow(width, height));
    const ElementGeometry::Rect window = ElementGeometry::windowRect(driver());
    const Element problem = driver().byId("listSyncProblem");
    const Element bar = driver().byId("listTopBar");
    const Element countBox = driver().byId("itemCount");
    for (const Element& element : {refresh, problem, countBox}) {
      EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(element), window))
          << ElementGeometry::describe(element) << " " << ElementGeometry::describe(ProgramDriver::rect(element));
    }
    EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(refresh), ProgramDriver::rect(bar)));
    EXPECT_EQ(ProgramDriver::text(countBox), count);
    EXPECT_EQ(ProgramDriver::prop<bool>(countBox, kProp<"textHasOverflow">), false) << "the count is cut";
    // Under the bar, as wide as the list, in a line or two rather than a word a line.
    const ElementGeometry::Rect line = ProgramDriver::rect(problem);
    const ElementGeometry::Rect top = ProgramDriver::rect(bar);
    EXPECT_GE(line.xy.y, top.xy.y + top.wh.y - 0.5f) << ElementGeometry::describe(line);
    EXPECT_GE(line.wh.x, top.wh.x / 2) << ElementGeometry::describe(line);
    EXPECT_LE(line.wh.y, 40.0f) << ElementGeometry::describe(line);
    ElementGeometry::expectNoCrossing(driver());
    driver().screenshot("refresh-failed-" + size);
  }
}

// A Refresh the service answers with an error status says that status (not "cannot reach"), and
// offers "later" only where the same request can succeed later.
TEST_F(UiFailureTest, ARefreshTheServiceAnswersWithAnErrorSaysItsStatus) {
  const nlohmann::json page = {{"status", 200}, {"contentType", "text/html"}, {"body", "<html><body>Bad Gateway</body></html>"}};
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductAnd([&](CloudScenario& scenario) {
    nlohmann::json badGateway = page;
    badGateway["status"] = 502;
    answerGroupsWhile(scenario, "bad-gateway", badGateway);
    answerGroupsWhile(scenario, "forbidden", {{"status", 403}, {"contentType", "text/plain"}, {"body", "no"}});
  }));
  EXPECT_FALSE(driver().byId("listSyncProblem").isValid());
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> restore;
    const char* said;
  };
  const Case cases[] = {
      {"HTTP 502", [&] { servers().api().release("bad-gateway"); }, [&] { servers().api().withdraw("bad-gateway"); },
       "Refresh failed: the service answered HTTP 502. Press Refresh again later."},
      {"HTTP 403", [&] { servers().api().release("forbidden"); }, [&] { servers().api().withdraw("forbidden"); },
       "Refresh failed: the service answered HTTP 403."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    ASSERT_TRUE(driver().waitUntil("Refresh enabled", [&] { return !disabled(driver().byId("refreshButton")); }));
    driver().click(driver().byId("refreshButton"));
    ASSERT_TRUE(waitForIdText("listSyncProblem", c.said));
    const Element refresh = driver().byId("refreshButton");
    EXPECT_FALSE(disabled(refresh)) << "Refresh can be pressed again";
    EXPECT_TRUE(driver().byText("Refresh", refresh).isValid());
    EXPECT_FALSE(driver().byId("emptyListText").isValid());
    driver().screenshot(std::string("refresh-failed-") + c.name);
    c.restore();
  }
}

// While a catalog request hangs (the service sends a byte every five seconds), the search still
// narrows the grid at once, as at rest: sorting and filtering wait on no request. The hung
// request ends by its own low-speed limit, which the list's top bar names.
TEST_F(UiFailureTest, WhileARefreshHangsTheSearchNarrowsTheGridAndTheRequestEndsWithItsCause) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductAnd([](CloudScenario& scenario) {
    nlohmann::json trickling = CloudScenario::answer(CatalogScenario::groups())[0];
    trickling["trickle"] = 5;
    answerGroupsWhile(scenario, "hang", trickling);
  }));
  const std::optional<fyrne::EntityId> partner = partnerEntity(CatalogScenario::kConnectedPartnerId);
  ASSERT_TRUE(partner);
  // The partner's sync has not ended: its request still hangs.
  const auto hanging = [&] {
    const auto state = driver().component<app::model::CatalogSyncState>(*partner);
    return state && (state->phase == app::CatalogSyncPhase::kActive || state->phase == app::CatalogSyncPhase::kPending);
  };
  servers().api().release("hang");
  const std::size_t before = partnerGroupRequests();
  driver().click(driver().byId("refreshButton"));
  ASSERT_TRUE(driver().waitUntil("the partner's catalog request hanging",
                                 [&] { return hanging() && partnerGroupRequests() > before; }));

  driver().click(driver().byId("searchField"));
  driver().frames(2);
  const std::uint64_t framesBefore = driver().framesDrawn();
  driver().typeText("Tuba");
  ASSERT_TRUE(driver().waitUntil("the echo", [&] { return driver().byText("Tuba", driver().byId("searchField")).isValid(); }));
  const std::uint64_t echoFrame = driver().framesDrawn();
  const std::vector<std::string> narrowed = {cardId(508)};
  ASSERT_TRUE(driver().waitUntil("the search's one card", [&] { return shownCardIds() == narrowed; },
                                 std::chrono::seconds(5)))
      << ::testing::PrintToString(shownCardIds());
  EXPECT_TRUE(hanging()) << "the grid narrowed while the request still hung";
  // The frames drawn after the echo's up to the narrowed grid's (1: the next frame), for the record.
  RecordProperty("framesToEcho", static_cast<int>(echoFrame - framesBefore));
  RecordProperty("framesAfterEcho", static_cast<int>(driver().framesDrawn() - echoFrame));
  driver().screenshot("narrowed-while-hanging");

  ASSERT_TRUE(driver().waitUntil("the list's top bar saying why", [&] {
    return ProgramDriver::text(driver().byId("listSyncProblem")) ==
           "Refresh failed: the service stopped answering (less than 30 bytes a second for 15 seconds). Press Refresh "
           "again later.";
  }, std::chrono::seconds(40))) << ProgramDriver::text(driver().byId("listSyncProblem"));
  servers().api().withdraw("hang");
  EXPECT_EQ(shownCardIds(), narrowed);
  driver().screenshot("hung-request-ended");
}

// The cloud refuses the access token when a paused download resumes, and the sign-in server
// refuses its renewal (the grant was given up, as a sign-out elsewhere does): the sign-in view
// says so and the task waits; after signing in again the download goes on by Range and ends.
TEST_F(UiFailureTest, ARefusedRenewalDuringADownloadAsksToSignInAgainAndTheDownloadGoesOn) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductAnd(
      [](CloudScenario& scenario) {
        // The download's address: given, then refused (401) once, then given again.
        nlohmann::json& route = scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kProduct + 7000) + "/download")];
        const nlohmann::json given = route[0];
        route = nlohmann::json::array({given, {{"status", 401}}, given});
      },
      true));
  request(kProduct, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForLabel(kProduct, "Downloading"));
  ASSERT_TRUE(driver().waitUntil("a megabyte downloaded", [&] {
    const auto current = task(kProduct);
    return current && current->downloadedSize.value > 1000 * 1000;
  }));
  // Paused at once, as the row's button does, so that the download cannot end first on a busy
  // machine.
  ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::PauseProductTask{}), product(kProduct)));
  ASSERT_TRUE(waitForLabel(kProduct, "Paused"));
  ASSERT_TRUE(waitForNoDownload());
  const fs::path partial = partialArchive(kProduct);
  ASSERT_FALSE(partial.empty());
  const auto partialSize = fs::file_size(partial);

  ASSERT_NO_FATAL_FAILURE(giveUpStoredSignIn());

  clickRowButton(kProduct, "resume");
  ASSERT_TRUE(waitForView("signInView"));
  ASSERT_TRUE(waitForIdText("signInProblem", "Your sign-in has ended. Sign in again to go on where you left off."));
  EXPECT_EQ(driver().status(), app::AppStatus::kAuthError);
  EXPECT_FALSE(has<app::model::ProductTaskError>(product(kProduct))) << "the task did not fail: it waits";
  EXPECT_EQ(fs::file_size(partial), partialSize);
  driver().screenshot("sign-in-ended");

  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(waitForLabel(kProduct, "Complete", std::chrono::seconds(60)));
  const std::vector<std::string> requests = slowRequests();
  ASSERT_EQ(requests.size(), 2U) << ::testing::PrintToString(requests);
  EXPECT_NE(requests.back().find("\"bytes=" + std::to_string(partialSize) + "-\""), std::string::npos) << requests.back();
  const fs::path folder = installPathOf(product(kProduct));
  EXPECT_EQ(readText(folder / "Read Me.txt"), "large");
  EXPECT_EQ(fs::file_size(folder / "Samples" / "noise.bin"), 10U * 1000 * 1000);
  driver().screenshot("download-went-on");
}

// "Show in folder" on an install folder that became a link opens nothing (a link is not
// followed) and says why, instead of nothing at all.
TEST_F(UiFailureTest, ShowingAFolderThatBecameALinkSaysWhyAndOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const fs::path folder = installPathOf(product(CatalogScenario::kInstalledVariantId));
  ASSERT_FALSE(folder.empty());
  const fs::path elsewhere = m_folders.root() / "elsewhere";
  fs::rename(folder, elsewhere);
  fs::create_directory_symlink(elsewhere, folder);
  const std::size_t opened = opener().opened().size();
  request(CatalogScenario::kInstalledVariantId, Events::OpenProductFolderEvent{});
  ASSERT_TRUE(waitForElement("noticePopup"));
  const Element notice = driver().byId("noticePopup");
  EXPECT_TRUE(textsOf(notice).find(" cannot be shown: a link, not a folder") != std::string::npos) << textsOf(notice);
  EXPECT_EQ(opener().opened().size(), opened) << "nothing was opened";
  EXPECT_EQ(driver().dialogsShown(), 0) << "no folder chooser: the folder is there";
  driver().screenshot("folder-is-a-link");
  driver().click(inside(notice, "popupConfirm"));
  EXPECT_TRUE(waitForGone("noticePopup"));
}

TEST_F(UiFailureTest, WithoutAFolderChooserLocateSaysWhatToInstall) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  driver().failDialogs("File dialog driver unsupported");
  request(CatalogScenario::kInstalledVariantId, Events::LocateProductEvent{});
  ASSERT_TRUE(waitForElement("noticePopup"));
  const Element notice = driver().byId("noticePopup");
  EXPECT_NE(textsOf(notice).find("The folder chooser cannot open: no folder chooser is installed. Install zenity, or "
                                 "xdg-desktop-portal with a backend such as xdg-desktop-portal-gtk, then try again."),
            std::string::npos)
      << textsOf(notice);
  EXPECT_FALSE(disabled(inside(notice, "popupConfirm")));
  driver().screenshot("no-folder-chooser");
  driver().click(inside(notice, "popupConfirm"));
  EXPECT_TRUE(waitForGone("noticePopup"));
}

TEST_F(UiFailureTest, TheFirstCatalogShowsThatItLoadsUntilItAnswersEmpty) {
  CloudScenario scenario = CatalogScenario().cloud();
  nlohmann::json held = CloudScenario::answer(CloudScenario::page(nlohmann::json::array()));
  held[0]["waitFor"] = "catalog";
  scenario.routes[CloudScenario::route("POST", "/productvariants/details")] = held;
  prepareServing(scenario);
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForView("signInView"));
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(driver().waitUntil("the list loading", [&] {
    return driver().byId("productListView").isValid() && driver().byId("productListSpinner").isValid();
  }, std::chrono::seconds(60)));
  driver().frames(30);
  EXPECT_TRUE(driver().byId("productListSpinner").isValid());
  EXPECT_TRUE(driver().byText("Loading the catalog…").isValid());
  EXPECT_FALSE(driver().byId("emptyListText").isValid()) << "an empty list while the catalog loads";
  const Element count = driver().byId("itemCount");
  EXPECT_TRUE(!count.isValid() || ProgramDriver::text(count).empty()) << "a count while the catalog loads";
  driver().screenshot("loading");

  servers().api().release("catalog");
  ASSERT_TRUE(waitForIdText("emptyListText", "No products yet."));
  EXPECT_FALSE(driver().byId("productListSpinner").isValid());
  driver().screenshot("empty");
}

TEST_F(UiFailureTest, AHandlerThatRaisesIsLoggedWithItsPlaceAndFailsATestThatDidNotExpectIt) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const Element count = driver().byId("itemCount");
  ASSERT_TRUE(count.isValid());
  auto* context = count.findContext<fyrne::gui::ScriptElementContext>();
  ASSERT_TRUE(context != nullptr && context->state != nullptr);
  ASSERT_TRUE(fyrne::script::runScript(context->state->L(),
                                       fyrne::script::compileScript("function brokenOnPurpose(ev)\n"
                                                                    "  error('broken on purpose')\n"
                                                                    "end"),
                                       "probe"));
  Element target = count;
  target.setProp(kProp<"onClick">, fyrne::Any(std::string("brokenOnPurpose")));
  {
    const fyrne::gui::testing::ExpectScriptErrors errors;
    driver().click(count);
    ASSERT_TRUE(driver().waitUntil("the error logged", [&] { return !errors.lines().empty(); }));
    EXPECT_TRUE(errors.lines()[0].starts_with("Script error in the handler \"brokenOnPurpose\": [string \"probe\"]:2: broken on purpose\n"))
        << errors.lines()[0];
    EXPECT_EQ(errors.lines().size(), 1U);
  }
  // Not expected, the same error fails the test.
  EXPECT_NONFATAL_FAILURE(
      {
        driver().click(count);
        driver().frames(5);
      },
      "A script error was logged: Script error in the handler \"brokenOnPurpose\"");
  target.removeProp(kProp<"onClick">);
}

class UiPreviewFailureTest : public AssetEndToEndTest {
protected:
  // Plays the asset as the user does and waits until the player says why it cannot.
  void expectFailedPlay(long long assetId, const std::string& expected) {
    driver().click(row(assetId));
    ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
    driver().doubleClick(row(assetId));
    ASSERT_TRUE(waitForIdText("assetPlayerError", expected));
    // The double click's play may try the preview once more: it fails the same way.
    EXPECT_TRUE(driver().waitUntil("the player stopped", [&] { return playIcon() == "res:/images/play.svg"; },
                                   std::chrono::seconds(10)))
        << "a failed preview shows as stopped, not " << playIcon();
    EXPECT_FALSE(sound());
    EXPECT_FALSE(disabled(ProgramDriver::byId("assetPlayButton", player())));
  }
};

TEST_F(UiPreviewFailureTest, APreviewThatIsNoSoundLeavesThePlayerStoppedAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  const fs::path file = m_nginx.servedFile("previews") / (std::to_string(AssetScenario::kLongTone) + ".opus");
  const auto size = fs::file_size(file);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, 'x');
  ASSERT_NO_FATAL_FAILURE(expectFailedPlay(AssetScenario::kLongTone,
                                           "The preview could not be loaded: the file is not a sound this program can play"));
  driver().screenshot("not-a-sound");
}

TEST_F(UiPreviewFailureTest, APreviewTheServerDoesNotHaveSaysItsStatus) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  fs::remove(m_nginx.servedFile("previews") / (std::to_string(AssetScenario::kLongTone) + ".opus"));
  ASSERT_NO_FATAL_FAILURE(expectFailedPlay(
      AssetScenario::kLongTone,
      "The preview could not be loaded: the preview server did not send the file (HTTP 404). Press play to try again later"));
  driver().screenshot("not-found");
}

TEST_F(UiPreviewFailureTest, APreviewServerThatIsDownLeavesThePlayerStoppedAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  m_nginx.stop();
  ASSERT_NO_FATAL_FAILURE(expectFailedPlay(
      AssetScenario::kLongTone,
      "The preview could not be loaded: cannot reach the preview server. Check the connection and press play to try again"));
  driver().screenshot("server-down");
}

}  // namespace
}  // namespace qeth::program::testing
