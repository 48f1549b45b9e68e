// Sign-in through the browser as a user meets it: the sign-in view's partner buttons, the
// sign-in page handed to the desktop's opener, the browser's redirect handed back by a later
// instance of the real program, the refusals on that road, and a stored sign-in kept through a
// run killed at its start.
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AppStatus.h"
#include "cloud/model/AuthData.h"
#include "common/model/AuthError.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gui/Element.h"
#include "support/EndToEndTest.h"
#include "support/ProgramRun.h"

namespace qeth::program::testing {
namespace {

using app::AppStatus;
using fyrne::gui::Element;

// The value of a query parameter of an address, as written; empty when it has none.
std::string queryValue(const std::string& address, const std::string& key) {
  const std::size_t query = address.find('?');
  if (query == std::string::npos) {
    return {};
  }
  std::size_t at = query + 1;
  while (at < address.size()) {
    const std::size_t end = std::min(address.find('&', at), address.size());
    const std::string pair = address.substr(at, end - at);
    if (pair.rfind(key + "=", 0) == 0) {
      return pair.substr(key.size() + 1);
    }
    at = end + 1;
  }
  return {};
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test process's environment as it is now (the driver's variables included).
std::map<std::string, std::string> currentEnvironment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (const std::size_t equals = text.find('='); equals != std::string::npos) {
      variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  return variables;
}

class UiSignInTest : public EndToEndTest {
protected:
  // Where the sign-in pages of the sign-in server begin.
  std::string signInPage() const {
    return m_servers->signInOrigin() + "/realms/Brenthaval/protocol/openid-connect/auth?";
  }

  // The successful code grants in the sign-in server's log.
  int codeGrants() {
    int grants = 0;
    for (const std::string& line : servers().signIn().log()) {
      const nlohmann::json entry = nlohmann::json::parse(line);
      if (entry.value("grant_type", "") == "authorization_code" && entry.value("outcome", "") == "success") {
        ++grants;
      }
    }
    return grants;
  }

  // The one text the focused element shows (a button's caption, which the button may carry
  // too); the texts it shows, listed, when they are several.
  std::string focusCaption() {
    std::vector<std::string> shown = driver().texts(driver().focused());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return shown.size() == 1 ? shown[0] : ::testing::PrintToString(shown);
  }
  bool focusShows(const std::string& text) { return focusCaption() == text; }

  // The caption of the upper and of the lower of two buttons' captions.
  static std::string captionAbove(const Element& a, const Element& b) {
    return ProgramDriver::text(ProgramDriver::rect(a).xy.y <= ProgramDriver::rect(b).xy.y ? a : b);
  }
  static std::string captionBelow(const Element& a, const Element& b) {
    return ProgramDriver::text(ProgramDriver::rect(a).xy.y <= ProgramDriver::rect(b).xy.y ? b : a);
  }

  // The log lines that contain `part`.
  std::vector<std::string> logLinesWith(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : driver().logLines()) {
      if (line.find(part) != std::string::npos) {
        found.push_back(line);
      }
    }
    return found;
  }

  // None of `secrets` is in a text of the element tree now, nor (after the program stopped) in a
  // line of its log, a file it keeps, the later instances' output or the test's screenshots.
  void expectSecretsHidden(const std::vector<std::string>& secrets) {
    const std::vector<std::string> texts = driver().texts();
    driver().stop();
    std::vector<std::filesystem::path> files;
    const std::filesystem::path opener = m_folders.root() / "opener";
    for (const std::filesystem::path& top : {m_folders.root(), driver().screenshotFolder()}) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        // The opener's own records are the test's; the later instances' output is the program's.
        const bool testRecord = entry.path().parent_path() == opener && entry.path().filename() != "output.txt";
        if (entry.is_regular_file() && !testRecord && entry.path().parent_path() != opener / "bin") {
          files.push_back(entry.path());
        }
      }
    }
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const auto& file) { return file.filename() == "error.jsonl"; }));
    for (const std::string& secret : secrets) {
      for (const std::string& text : texts) {
        EXPECT_EQ(text.find(secret), std::string::npos) << "shown: " << text;
      }
      for (const std::string& line : driver().logLines()) {
        EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
      }
      for (const std::filesystem::path& file : files) {
        EXPECT_EQ(readText(file).find(secret), std::string::npos) << "kept in " << file;
      }
    }
  }
};

TEST_F(UiSignInTest, SignsInThroughTheBrowserAndReachesTheMainView) {
  startAt("signInView");
  opener().setHold(true);
  driver().screenshot("sign-in");
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForText("Continue in your browser"));
  ASSERT_TRUE(driver().waitUntil("the sign-in page handed over", [&] { return !opener().opened().empty(); }));
  EXPECT_TRUE(driver().byText("Open the sign-in page again").isValid());
  EXPECT_TRUE(driver().byText("Back").isValid());
  driver().screenshot("continue-in-your-browser");
  const std::vector<std::string> opened = opener().opened();
  ASSERT_EQ(opened.size(), 1U);
  EXPECT_EQ(opened[0].rfind(signInPage(), 0), 0U) << opened[0];
  EXPECT_EQ(queryValue(opened[0], "kc_idp_hint"), "quarry") << opened[0];

  opener().release();
  ASSERT_TRUE(driver().waitUntil("the main view, online", [&] {
    return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid();
  }, std::chrono::seconds(60))) << opener().output();
  ASSERT_TRUE(driver().waitUntil("the later instance's end", [&] { return opener().laterExitCodes().size() == 1; }));
  EXPECT_EQ(opener().laterExitCodes(), std::vector<int>{0}) << opener().output();
  driver().screenshot("main-view");
  EXPECT_EQ(codeGrants(), 1);

  const std::vector<std::string> redirects = opener().redirects();
  ASSERT_EQ(redirects.size(), 1U);
  const std::string code = queryValue(redirects[0], "code");
  const std::string state = queryValue(redirects[0], "state");
  ASSERT_FALSE(code.empty()) << redirects[0];
  ASSERT_FALSE(state.empty()) << redirects[0];
  expectSecretsHidden({code, state});
}

TEST_F(UiSignInTest, TheFirstButtonHasFocusTabMovesItAndReturnSignsInAsAClickDoes) {
  startAt("signInView");
  opener().setHold(true);
  // The partners' buttons stand in the cloud's order, top to bottom, the first one focused.
  const Element harbor = driver().byText("Sign in with Harbor Sounds");
  const Element quarry = driver().byText("Sign in with Quarry Instruments");
  ASSERT_TRUE(harbor.isValid() && quarry.isValid());
  EXPECT_LT(ProgramDriver::rect(harbor).xy.y, ProgramDriver::rect(quarry).xy.y);
  EXPECT_TRUE(driver().waitUntil("the focus on the first partner's button",
                                 [&] { return focusShows("Sign in with Harbor Sounds"); }, std::chrono::seconds(5)))
      << "the focus shows " << focusCaption();
  driver().screenshot("first-button-focused");

  // The first Tab shows the focus where it is, on the first button; then Tab goes from button to
  // button in the order they stand, down to "Work offline".
  EXPECT_FALSE(driver().focused().focusedVisible()) << "the focus shows before a key is pressed";
  const std::vector<std::string> order = {captionAbove(harbor, quarry), captionBelow(harbor, quarry), "Work offline"};
  std::vector<std::string> visited;
  for (int step = 0; step < 4 && (visited.empty() || visited.back() != "Work offline"); ++step) {
    driver().pressKey(SDLK_TAB);
    driver().frames(3);
    visited.push_back(focusCaption());
    EXPECT_TRUE(driver().focused().focusedVisible()) << "after Tab " << step + 1;
  }
  EXPECT_EQ(visited, order) << "Tab steps through the buttons in their order, from the first";

  // Back to the partner's button, and Return starts its sign-in as a click does.
  for (int step = 0; step < 6 && !focusShows("Sign in with Quarry Instruments"); ++step) {
    driver().pressKey(SDLK_TAB);
    driver().frames(3);
  }
  ASSERT_TRUE(focusShows("Sign in with Quarry Instruments"));
  driver().screenshot("tab");
  driver().pressKey(SDLK_RETURN);
  ASSERT_TRUE(waitForText("Continue in your browser"));
  ASSERT_TRUE(driver().waitUntil("the sign-in page handed over", [&] { return !opener().opened().empty(); }));
  driver().frames(10);
  driver().screenshot("return");
  const std::vector<std::string> opened = opener().opened();
  ASSERT_EQ(opened.size(), 1U);
  EXPECT_EQ(opened[0].rfind(signInPage(), 0), 0U) << opened[0];
  EXPECT_EQ(queryValue(opened[0], "kc_idp_hint"), "quarry") << opened[0];
  opener().setCancel(true);
}

// Cancelled in the browser: the view says so with the sign-in server's words and offers the
// stores again; nothing was asked of the token endpoint.
TEST_F(UiSignInTest, ACancelledSignInIsToldChangesNothingAndTheButtonWorksAgain) {
  startAt("signInView");
  opener().setCancel(true);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(driver().waitUntil("the cancelled redirect handed back", [&] {
    return opener().laterExitCodes().size() == 1 && driver().byId("signInProblem").isValid();
  }, std::chrono::seconds(60))) << opener().output();
  EXPECT_EQ(ProgramDriver::text(driver().byId("signInProblem")),
            "The sign-in did not complete: the sign-in server sent back access_denied (End-User aborted "
            "interaction). Choose your store to try again.");
  EXPECT_TRUE(logLinesWith("Malformed login redirect query").empty()) << "the answer of our own sign-in";
  EXPECT_EQ(opener().laterExitCodes(), std::vector<int>{0}) << opener().output();
  const std::vector<std::string> redirects = opener().redirects();
  ASSERT_EQ(redirects.size(), 1U);
  const std::string state = queryValue(redirects[0], "state");
  ASSERT_FALSE(state.empty()) << redirects[0];
  EXPECT_TRUE(queryValue(redirects[0], "code").empty()) << redirects[0];
  driver().frames(10);
  EXPECT_EQ(driver().status(), AppStatus::kAuthError);
  EXPECT_FALSE(driver().component<cloud::model::AuthData>(driver().dataRoot()).has_value());
  EXPECT_TRUE(driver().byId("signInView").isValid());
  EXPECT_TRUE(servers().signIn().log().empty()) << "no token was asked for";
  EXPECT_FALSE(driver().byText("Continue in your browser").isValid());
  driver().screenshot("cancelled");

  ASSERT_TRUE(waitForText("Sign in with Quarry Instruments"));
  opener().setCancel(false);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(driver().waitUntil("the main view, online", [&] {
    return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid();
  }, std::chrono::seconds(60))) << opener().output();
  EXPECT_EQ(opener().opened().size(), 2U);
  ASSERT_TRUE(driver().waitUntil("the later instance's end", [&] { return opener().laterExitCodes().size() == 2; }));
  EXPECT_EQ(opener().laterExitCodes(), (std::vector<int>{0, 0})) << opener().output();
  EXPECT_EQ(codeGrants(), 1);
  driver().screenshot("signed-in-after-all");
  expectSecretsHidden({state});
}

// The sign-in server refuses the program's code exchange (the sign-in page was opened with
// another PKCE challenge than the program's): the view says so at once, with the server's own
// words, and offers the stores again; the refusal is logged on "cloud".
TEST_F(UiSignInTest, ARefusedCodeExchangeIsToldAtOnceAndTheStoresAreOfferedAgain) {
  startAt("signInView");
  opener().setAlterChallenge(true);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForText("Continue in your browser"));
  ASSERT_TRUE(driver().waitUntil("the redirect handed over", [&] { return opener().laterExitCodes().size() == 1; },
                                 std::chrono::seconds(60)))
      << opener().output();
  EXPECT_EQ(opener().laterExitCodes(), std::vector<int>{0}) << opener().output();
  ASSERT_TRUE(driver().waitUntil("the refusal told", [&] { return driver().byId("signInProblem").isValid(); },
                                 std::chrono::seconds(5)));
  EXPECT_EQ(ProgramDriver::text(driver().byId("signInProblem")),
            "The sign-in failed: it was refused with HTTP 400, Invalid Grant (invalid_grant: grant request is "
            "invalid). Choose your store to try again.");
  EXPECT_TRUE(driver().byText("Sign in with Quarry Instruments").isValid()) << "the stores are offered again";
  EXPECT_FALSE(driver().byText("Continue in your browser").isValid());
  EXPECT_EQ(driver().status(), AppStatus::kAuthError);
  EXPECT_FALSE(driver().component<cloud::model::AuthData>(driver().dataRoot()).has_value());
  EXPECT_EQ(logLinesWith("[cloud] The sign-in server answered the token request with HTTP 400: invalid_grant: "
                         "grant request is invalid")
                .size(),
            1U);
  // The refusal stands above the stores' buttons, within the panel, at both window sizes.
  const auto expectAboveTheButtons = [&](const char* size) {
    SCOPED_TRACE(size);
    const fyrne::gfx::Rect<float> told = ProgramDriver::rect(driver().byId("signInProblem"));
    const fyrne::gfx::Rect<float> button = ProgramDriver::rect(driver().byText("Sign in with Harbor Sounds"));
    const fyrne::gfx::Rect<float> window = ProgramDriver::rect(driver().root());
    EXPECT_LE(told.xy.y + told.wh.y, button.xy.y);
    EXPECT_GT(told.wh.x, 0.0f);
    EXPECT_GE(told.xy.x, window.xy.x);
    EXPECT_LE(told.xy.x + told.wh.x, window.xy.x + window.wh.x);
  };
  expectAboveTheButtons("1080 x 480");
  driver().screenshot("refused-code-exchange");
  SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
  SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
  ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] {
    const fyrne::gfx::Rect<float> root = ProgramDriver::rect(driver().root());
    return root.wh.x == 1920.0f && root.wh.y == 1080.0f;
  }));
  driver().frames(5);
  expectAboveTheButtons("1920 x 1080");
  driver().screenshot("refused-code-exchange-1920x1080");

  // The next sign-in goes through, and the refusal is no longer told.
  opener().setAlterChallenge(false);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(waitForText("Continue in your browser"));
  EXPECT_FALSE(driver().byId("signInProblem").isValid()) << "a new sign-in hides the last refusal";
  ASSERT_TRUE(driver().waitUntil("the main view, online", [&] {
    return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid();
  }, std::chrono::seconds(60))) << opener().output();
  EXPECT_FALSE(driver().component<common::model::AuthError>(driver().dataRoot()).has_value());
}

// A stored sign-in that the sign-in server no longer accepts (its grant given up, as a sign-out
// elsewhere does): after a restart the sign-in view says in plain words that the sign-in has
// ended and asks to sign in again, at the minimum size; why stays in the log. Signing in again
// reaches the main view.
TEST_F(UiSignInTest, ARestartWithASessionTheServerNoLongerAcceptsAsksToSignInAgain) {
  startAt("signInView");
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  const auto online = [&] { return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid(); };
  ASSERT_TRUE(driver().waitUntil("the main view, online", online, std::chrono::seconds(60))) << opener().output();
  ASSERT_NO_FATAL_FAILURE(giveUpStoredSignIn());

  const std::size_t logged = servers().signIn().log().size();
  driver().stop();
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForView("signInView"));
  const std::string told = "Your sign-in has ended. Sign in again to go on where you left off.";
  ASSERT_TRUE(driver().waitUntil("the ended sign-in told", [&] {
    return ProgramDriver::text(driver().byId("signInProblem")) == told;
  })) << ProgramDriver::text(driver().byId("signInProblem"));
  EXPECT_EQ(driver().status(), AppStatus::kAuthError);
  EXPECT_FALSE(driver().byText("Continue in your browser").isValid());
  // The restart presented the stored refresh token, and the server refused it.
  const std::vector<std::string> log = servers().signIn().log();
  std::vector<std::string> refreshes;
  for (std::size_t i = logged; i < log.size(); ++i) {
    const nlohmann::json entry = nlohmann::json::parse(log[i]);
    if (entry.value("grant_type", "") == "refresh_token") {
      refreshes.push_back(entry.value("outcome", ""));
    }
  }
  EXPECT_EQ(refreshes, std::vector<std::string>{"invalid_grant"});
  // The technical cause is the log's, not the screen's.
  EXPECT_EQ(logLinesWith("was refused with HTTP 400: Invalid Grant").size(), 1U) << driver().lastLogLines();
  for (const std::string& text : driver().texts()) {
    EXPECT_EQ(text.find("HTTP"), std::string::npos) << "shown: " << text;
    EXPECT_EQ(text.find("invalid_grant"), std::string::npos) << "shown: " << text;
  }
  // At the minimum size the whole text stands in the window, above the stores' buttons.
  const fyrne::gfx::Rect<float> window = ProgramDriver::rect(driver().root());
  ASSERT_EQ(window.wh, (fyrne::gfx::Vector2<float>{1080, 480}));
  driver().frames(5);
  const fyrne::gfx::Rect<float> problem = ProgramDriver::rect(driver().byId("signInProblem"));
  const fyrne::gfx::Rect<float> button = ProgramDriver::rect(driver().byText("Sign in with Harbor Sounds"));  // the first
  EXPECT_GT(problem.wh.x, 0.0f);
  EXPECT_GE(problem.xy.x, window.xy.x);
  EXPECT_LE(problem.xy.x + problem.wh.x, window.xy.x + window.wh.x);
  EXPECT_GE(problem.xy.y, window.xy.y);
  EXPECT_LE(problem.xy.y + problem.wh.y, std::min(button.xy.y, window.xy.y + window.wh.y));
  driver().screenshot("restarted-sign-in-ended-1080x480");

  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(driver().waitUntil("the main view, online again", online, std::chrono::seconds(60))) << opener().output();
  EXPECT_FALSE(driver().component<common::model::AuthError>(driver().dataRoot()).has_value());
  EXPECT_EQ(codeGrants(), 2);
}

// The sign-in server hands out a new refresh token with each refresh and refuses a spent one. A
// start refreshes the stored sign-in first and saves the whole user data only once its sync has
// ended: the program, in a process of its own, is killed (SIGKILL) after that refresh while the
// cloud holds the sync's answer. The renewed token was in the user data file by then, so the next
// start is signed in without asking: its refresh presented that token and the server took it.
TEST_F(UiSignInTest, ARunKilledAfterTheStartsRefreshWhileItsSyncIsHeldStartsSignedIn) {
  constexpr const char* kHold = "hold-sync";
  CloudScenario scenario;
  nlohmann::json users = CloudScenario::answer(CloudScenario::fixture("user.json"));
  nlohmann::json held = users.at(0);
  held["waitFor"] = "never";
  users.push_back({{"when", {{"control", kHold}}}, {"answers", nlohmann::json::array({held})}});
  scenario.routes[CloudScenario::route("POST", "/users")] = users;
  startAt("signInView", scenario);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  const auto online = [&] { return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid(); };
  ASSERT_TRUE(driver().waitUntil("the main view, online", online, std::chrono::seconds(60))) << opener().output();
  const std::optional<cloud::model::AuthData> signedIn = driver().component<cloud::model::AuthData>(driver().dataRoot());
  ASSERT_TRUE(signedIn && !signedIn->refresh_token.empty());
  const std::string spent = signedIn->refresh_token;
  driver().stop();
  const std::filesystem::path saved = m_folders.find("doravin.conf");
  ASSERT_FALSE(saved.empty());
  ASSERT_NE(readText(saved).find(spent), std::string::npos) << "the sign-in was not saved";

  const auto refreshesSince = [&](std::size_t first) {
    std::vector<std::string> outcomes;
    const std::vector<std::string> log = servers().signIn().log();
    for (std::size_t i = first; i < log.size(); ++i) {
      const nlohmann::json entry = nlohmann::json::parse(log[i]);
      if (entry.value("grant_type", "") == "refresh_token") {
        outcomes.push_back(entry.value("outcome", ""));
      }
    }
    return outcomes;
  };
  const std::string usersPath = "/client/api/v4/users";
  servers().api().release(kHold);
  const std::size_t logged = servers().signIn().log().size();
  const std::size_t asked = servers().api().requestsTo(usersPath).size();
  {
    std::map<std::string, std::string> environment = m_folders.environment();
    environment["SSL_CERT_FILE"] = servers().caBundle().string();
    environment["PATH"] = opener().binFolder().string() + ":" + environment["PATH"];
    ProgramRun run({QETH_DORAVIN_EXECUTABLE}, environment);
    ASSERT_TRUE(eventually([&] {
      (void)run.output();
      return servers().api().requestsTo(usersPath).size() > asked;
    })) << "the start's sync never asked; output:\n" << run.output();
    EXPECT_EQ(refreshesSince(logged), std::vector<std::string>{"success"}) << "the start refreshes before its sync";
    EXPECT_TRUE(eventually([&] {
      (void)run.output();
      return readText(saved).find(spent) == std::string::npos;
    }, std::chrono::seconds(20))) << "the spent refresh token is still the saved one";
    ASSERT_EQ(::kill(run.pid(), SIGKILL), 0);
    EXPECT_EQ(run.waitForExit(), std::nullopt);
  }
  servers().api().withdraw(kHold);

  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(driver().waitUntil("the main view, online, without a sign-in", online, std::chrono::seconds(60)))
      << driver().lastLogLines();
  EXPECT_FALSE(driver().byId("signInView").isValid());
  EXPECT_EQ(refreshesSince(logged), (std::vector<std::string>{"success", "success"}))
      << "the second start presented a spent refresh token";
  EXPECT_EQ(codeGrants(), 1) << "a sign-in was asked for";
  driver().screenshot("signed-in-after-a-killed-start");
}

TEST_F(UiSignInTest, ARedirectWithAMadeUpStateIsRefused) {
  startAt("signInView");
  // A sign-in is pending (the browser waits), so the refusal is the state's, not the lack of one.
  opener().setHold(true);
  ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
  ASSERT_TRUE(driver().waitUntil("the sign-in page handed over", [&] { return !opener().opened().empty(); }));

  ProgramRun later({QETH_DORAVIN_EXECUTABLE, "brenthaval-doravin://authentication?code=madeupcode&state=madeupstate"},
                   currentEnvironment());
  // The later process waits until the first takes its message, which the first does in its frames.
  std::optional<int> laterExit;
  ASSERT_TRUE(driver().waitUntil("the later process handed over", [&] {
    laterExit = later.waitForExit(std::chrono::milliseconds(0));
    return laterExit.has_value();
  }));
  EXPECT_EQ(laterExit, 0) << later.output();
  ASSERT_TRUE(driver().waitUntil("the refusal in the log",
                                 [&] { return !logLinesWith("Malformed login redirect query").empty(); }));
  const std::vector<std::string> refusals = logLinesWith("Malformed login redirect query");
  ASSERT_EQ(refusals.size(), 1U);
  EXPECT_NE(refusals[0].find("code=***"), std::string::npos) << refusals[0];
  EXPECT_NE(refusals[0].find("state=***"), std::string::npos) << refusals[0];
  driver().frames(10);
  EXPECT_EQ(driver().status(), AppStatus::kAuthError);
  EXPECT_TRUE(driver().byText("Continue in your browser").isValid());
  EXPECT_TRUE(servers().signIn().log().empty()) << "no token was asked for";
  driver().screenshot("refused");
  opener().setCancel(true);
  opener().release();
  ASSERT_TRUE(driver().waitUntil("the cancelled sign-in's end", [&] { return opener().finishedRuns() == 1; },
                                 std::chrono::seconds(60)));
  expectSecretsHidden({"madeupcode", "madeupstate"});
}

}  // namespace
}  // namespace qeth::program::testing
