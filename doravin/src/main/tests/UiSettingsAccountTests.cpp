// The account page as a user meets it: the stores with their connection, connecting another
// store through the browser, and logging out, after which the saved user data holds no token and
// the next sign-in starts on the user's own products.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/model/AppStatus.h"
#include "cloud/model/AuthData.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/PropNames.h"
#include "support/ElementGeometry.h"
#include "support/SettingsEndToEndTest.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
using Geometry = ElementGeometry;
using Rect = ElementGeometry::Rect;

// Every text of the msgpack file (map keys and string values, bytes decoded leniently), one a
// line, as python3's msgpack reads it; empty when the file cannot be read. The reading script is
// written into `folder`.
std::vector<std::string> msgpackTexts(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / "msgpack_texts.py";
  std::ofstream(script) << "import sys, msgpack\n"
                           "def walk(v):\n"
                           "    if isinstance(v, dict):\n"
                           "        for k, x in v.items():\n"
                           "            walk(k); walk(x)\n"
                           "    elif isinstance(v, (list, tuple)):\n"
                           "        for x in v: walk(x)\n"
                           "    elif isinstance(v, msgpack.ExtType):\n"
                           "        print(v.data.decode('utf-8', 'replace'))\n"
                           "    elif isinstance(v, bytes):\n"
                           "        print(v.decode('utf-8', 'replace'))\n"
                           "    elif isinstance(v, str):\n"
                           "        print(v)\n"
                           "with open(sys.argv[1], 'rb') as f:\n"
                           "    walk(msgpack.unpackb(f.read(), raw=True, strict_map_key=False))\n";
  const std::string command = "/usr/bin/python3 " + app::testing::quoted(script) + " " + app::testing::quoted(file);
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    return lines;
  }
  std::string line;
  for (int c = fgetc(pipe.get()); c != EOF; c = fgetc(pipe.get())) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  return lines;
}

bool holds(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts) {
    if (text.find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class UiSettingsAccountTest : public SettingsEndToEndTest {
protected:
  Element storeRow(long long partnerId) { return inPanel("settingsStore." + std::to_string(partnerId)); }

  // The sign-in server's log entries of sign-outs.
  std::vector<nlohmann::json> logouts() {
    std::vector<nlohmann::json> found;
    for (const std::string& line : servers().signIn().log()) {
      const nlohmann::json entry = nlohmann::json::parse(line);
      if (entry.value("request", "") == "logout") {
        found.push_back(entry);
      }
    }
    return found;
  }
};

TEST_F(UiSettingsAccountTest, TheStoresShowTheirConnectionAndConnectOpensTheAddressTheCloudAnswered) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kAccountEntry));
  EXPECT_TRUE(inPanel("signedIn").isValid());
  EXPECT_EQ(ProgramDriver::text(inPanel("signedIn")), "Signed in");
  EXPECT_TRUE(inPanel("logOut").isValid());

  struct Case {
    long long partnerId;
    bool connected;
  };
  for (const Case& c : {Case{CatalogScenario::kConnectedPartnerId, true}, Case{CatalogScenario::kOtherPartnerId, false}}) {
    SCOPED_TRACE(c.partnerId);
    const Element row = storeRow(c.partnerId);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(inside(row, "storeConnected").isValid(), c.connected);
    EXPECT_EQ(inside(row, "storeConnect").isValid(), !c.connected);
  }
  driver().screenshot("account-page");

  // "Connect" asks first, then opens the sign-in address with the state the cloud answered.
  opener().setHold(true);
  driver().click(inside(storeRow(CatalogScenario::kOtherPartnerId), "storeConnect"));
  ASSERT_TRUE(waitForElement("connectPopup"));
  driver().screenshot("connect-dialog");
  const std::size_t openedBefore = opener().opened().size();
  driver().click(inside(driver().byId("connectPopup"), "popupConfirm"));
  ASSERT_TRUE(driver().waitUntil("the connect address opened", [&] { return opener().opened().size() > openedBefore; }))
      << opener().output();
  EXPECT_EQ(servers().api().requestsTo("/client/api/v4/users/connect").size(), 1U);
  const std::string opened = opener().opened().back();
  EXPECT_EQ(opened.rfind(servers().signInOrigin(), 0), 0U) << opened;
  EXPECT_NE(opened.find("state=c0nn3ct"), std::string::npos) << opened;
}

// At the minimum size: a page opens at its top, not at the offset the page before was scrolled
// to nor at its own offset before the panel was closed; the wheel brings "Log Out" whole into view; and offline, "Connect" is disabled with the
// reason beside it, and a click on it opens nothing and asks the service nothing.
TEST_F(UiSettingsAccountTest, APageOpensAtItsTopLogOutShowsWholeAndOfflineConnectSaysWhyItIsDisabled) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_EQ(Geometry::windowRect(driver()).wh, (fyrne::gfx::Vector2<float>{1080, 480}));
  // Whether the element shows whole in the window (its page scrolled to it).
  const auto whole = [&](const Element& element) {
    const std::optional<Rect> shown = Geometry::visibleRect(driver(), element, Geometry::windowRect(driver()));
    return shown && shown->wh.y >= ProgramDriver::rect(element).wh.y - 0.5f;
  };
  // Turns the wheel over the element's page until it shows whole, the way `down` goes.
  const auto wheelTo = [&](const Element& element, bool down) {
    const Element page = Geometry::scrollBoxAround(element);
    ASSERT_TRUE(page.isValid());
    ASSERT_TRUE(driver().waitUntil("the element whole in view", [&] {
      if (whole(element)) {
        return true;
      }
      driver().scroll(page, down ? -1.0f : 1.0f);
      driver().frames(3);
      return false;
    }, std::chrono::seconds(10))) << Geometry::describe(ProgramDriver::rect(element));
  };
  // The download page scrolled to its end: its first row is out of view.
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kDownloadEntry));
  const Element lastSetting = driver().byText("Always customize Location");
  ASSERT_TRUE(lastSetting.isValid());
  ASSERT_NO_FATAL_FAILURE(wheelTo(lastSetting, true));
  driver().frames(5);
  const Element downloadPage = inPanel("settingsDownloadPage");
  ASSERT_LT(ProgramDriver::rect(downloadPage).xy.y,
            ProgramDriver::rect(Geometry::scrollBoxAround(downloadPage)).xy.y - 10.0f) << "the page did not scroll";
  driver().screenshot("download-page-scrolled");

  // The account page opens at its top, and so does the download page after it, scrolled to its
  // end again, when the panel is closed and opened again.
  struct Page {
    const char* name;
    const char* entry;  // the side bar's entry; none: the cogwheel closes and opens the panel
    const char* page;
    const char* first;  // the id of the page's first line
  };
  for (const Page& page : {Page{"account", kAccountEntry, "settingsAccountPage", "signedIn"},
                           Page{"download", kDownloadEntry, "settingsDownloadPage", nullptr},
                           Page{"reopened", nullptr, "settingsDownloadPage", "defaultContentPath"}}) {
    SCOPED_TRACE(page.name);
    if (page.entry != nullptr) {
      ASSERT_NO_FATAL_FAILURE(showSettingsPage(page.entry));
    } else {
      (void)toggleSettings(false);
      (void)toggleSettings(true);
    }
    driver().frames(5);
    const Element body = inPanel(page.page);
    ASSERT_TRUE(body.isValid());
    EXPECT_NEAR(ProgramDriver::rect(body).xy.y, ProgramDriver::rect(Geometry::scrollBoxAround(body)).xy.y, 0.5f)
        << "the page opens scrolled: " << Geometry::describe(ProgramDriver::rect(body));
    if (page.first != nullptr) {
      EXPECT_TRUE(whole(inPanel(page.first))) << page.first << " is cut";
    }
    driver().screenshot(std::string("opened-") + page.name);
    if (page.first == nullptr) {
      ASSERT_NO_FATAL_FAILURE(wheelTo(driver().byText("Always customize Location"), true));
      ASSERT_LT(ProgramDriver::rect(body).xy.y, ProgramDriver::rect(Geometry::scrollBoxAround(body)).xy.y - 10.0f);
    }
  }

  // "Log Out" shows whole as the page opens, as tall as a button.
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kAccountEntry));
  driver().frames(5);
  const Element logOut = inPanel("logOut");
  ASSERT_TRUE(logOut.isValid());
  EXPECT_TRUE(whole(logOut)) << "Log Out is cut: " << Geometry::describe(ProgramDriver::rect(logOut));
  EXPECT_EQ(ProgramDriver::rect(logOut).wh.y, 32.0f) << "the style's \"buttonHeight\"";
  const std::optional<std::uint32_t> danger = ProgramDriver::fillColor(logOut);
  const Rect button = ProgramDriver::rect(logOut);
  ASSERT_TRUE(danger.has_value());
  // Its lowest line of pixels shows the button's fill, not what lies below the page.
  const std::optional<std::uint32_t> foot = driver().pixel(static_cast<int>(button.xy.x + 6),
                                                           static_cast<int>(button.xy.y + button.wh.y - 4));
  EXPECT_EQ(foot, danger) << "the foot of the button";
  driver().screenshot("log-out-whole-1080x480");

  // Offline: "Connect" is disabled and says why; a click opens nothing.
  servers().cloudAddress().stop();
  ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::SwitchToOfflineMode{}), driver().dataRoot()));
  ASSERT_TRUE(driver().waitUntil("offline", [&] { return driver().status() == app::AppStatus::kOffline; }));
  const Element row = storeRow(CatalogScenario::kOtherPartnerId);
  ASSERT_TRUE(row.isValid());
  const Element connect = inside(row, "storeConnect");
  ASSERT_TRUE(connect.isValid());
  ASSERT_TRUE(driver().waitUntil("Connect disabled", [&] {
    return ProgramDriver::prop<bool>(connect, fyrne::gui::detail::kProp<"disabled">).value_or(false);
  }));
  const Element reason = inside(row, "storeConnectOffline");
  ASSERT_TRUE(reason.isValid()) << "no reason beside the disabled button";
  EXPECT_EQ(ProgramDriver::text(reason), "Go online to connect");
  EXPECT_TRUE(Geometry::inside(ProgramDriver::rect(reason), ProgramDriver::rect(row)));
  EXPECT_FALSE(inside(storeRow(CatalogScenario::kConnectedPartnerId), "storeConnectOffline").isValid())
      << "a connected store needs no reason";
  ASSERT_NO_FATAL_FAILURE(wheelTo(connect, ProgramDriver::rect(connect).xy.y > ProgramDriver::rect(logOut).xy.y));
  driver().click(connect);
  driver().frames(10);
  EXPECT_FALSE(driver().byId("connectPopup").isValid()) << "the connect dialog opened offline";
  EXPECT_TRUE(servers().api().requestsTo("/client/api/v4/users/connect").empty());
  driver().screenshot("connect-offline");
}

TEST_F(UiSettingsAccountTest, LogOutConfirmedSignsOutLeavesNoTokenAndTheNextSignInShowsTheOwnProducts) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  // The user looks at the partner's catalog before logging out.
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)));
  ASSERT_TRUE(driver().waitUntil("the partner's tab", [&] { return selectedPartnerId() == CatalogScenario::kConnectedPartnerId; }));
  const std::optional<cloud::model::AuthData> tokens = driver().component<cloud::model::AuthData>(driver().dataRoot());
  ASSERT_TRUE(tokens && !tokens->access_token.empty() && !tokens->refresh_token.empty());
  // The saved user data holds the refresh token while signed in: the check below can see one.
  driver().stop();
  const std::filesystem::path conf = m_folders.find("doravin.conf");
  ASSERT_FALSE(conf.empty());
  ASSERT_TRUE(holds(msgpackTexts(conf, m_folders.root()), tokens->refresh_token)) << "no token found in the signed-in user data";
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  const std::optional<cloud::model::AuthData> renewed = driver().component<cloud::model::AuthData>(driver().dataRoot());
  ASSERT_TRUE(renewed);
  ASSERT_NO_FATAL_FAILURE(showSettingsPage(kAccountEntry));

  // Cancelled: still signed in.
  clickInPanel("logOut");
  ASSERT_TRUE(waitForElement("logoutPopup"));
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("logoutPopup"), "popupTitle")), "Log out of Doravin?");
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("logoutPopup"), "popupConfirm")), "Log Out");
  driver().screenshot("logout-question");
  driver().click(driver().byText("Cancel", driver().byId("logoutPopup")));
  ASSERT_TRUE(waitForGone("logoutPopup"));
  driver().frames(5);
  EXPECT_EQ(driver().status(), app::AppStatus::kOnline);
  EXPECT_TRUE(logouts().empty());

  // Confirmed: the sign-in view, the server's sign-out, and no token in the saved user data.
  clickInPanel("logOut");
  ASSERT_TRUE(waitForElement("logoutPopup"));
  driver().click(inside(driver().byId("logoutPopup"), "popupConfirm"));
  ASSERT_TRUE(waitForView("signInView"));
  EXPECT_EQ(driver().status(), app::AppStatus::kAuthError);
  driver().screenshot("signed-out");
  ASSERT_TRUE(driver().waitUntil("the sign-out in the server's log", [&] { return !logouts().empty(); }));
  const std::vector<nlohmann::json> signedOut = logouts();
  ASSERT_EQ(signedOut.size(), 1U);
  EXPECT_EQ(signedOut[0].value("outcome", ""), "success") << signedOut[0].dump();
  // The file was written before the sign-in view showed.
  const std::vector<std::string> saved = msgpackTexts(conf, m_folders.root());
  ASSERT_TRUE(holds(saved, "PrivacySettings")) << "the user data could not be read";
  for (const std::string& token : {renewed->access_token, renewed->refresh_token, tokens->access_token, tokens->refresh_token}) {
    EXPECT_FALSE(holds(saved, token));
  }

  // The next sign-in shows the product browser on the user's own products.
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(waitForView("productBrowser"));
  EXPECT_EQ(selectedPartnerId(), 0);
  EXPECT_EQ(selectedEntries("tabBar"), std::vector<std::string>{"0"});
  EXPECT_TRUE(driver().byId("availabilityFilter").isValid()) << "the own products' side bar";
  driver().screenshot("signed-in-again");
}

}  // namespace
}  // namespace qeth::program::testing
