// One view per application state, each reached as a user meets it where a road leads there, and
// the main view's status bar and the error view's log folder, on the real program in the test's
// process against the loopback cloud.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/data/GetLogPath.h"
#include "app/model/AppData.h"
#include "app/model/AppStatus.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "support/EndToEndTest.h"

namespace qeth::program::testing {
namespace {

using app::AppStatus;
using fyrne::gui::Element;

// expectOnlyView checks exclusivity against this list alone. An id missing here could be on screen
// beside the expected view unnoticed, and if it were the expected id itself, the wait would only
// prove the listed views absent.
const std::vector<std::string> kViewIds = {"startView", "signInView", "connectionView",
                                           "updateView", "errorView",  "mainView"};

// The helpers are public because the rows' lambdas call them from outside the class, through a
// UiViewsTest reference.
class UiViewsTest : public EndToEndTest {
public:
  // Shows the view of a state that no user road reaches reliably, by the status of the data root.
  void showByStatus(AppStatus status) {
    startAt("signInView");
    driver().setStatus(status);
  }

  // The error view of an internal error.
  void showError(const std::string& details) {
    startAt("signInView");
    // The error is on the data root before the status changes, so its details are there when the
    // status calls for the error view.
    EXPECT_TRUE(driver().assign(driver().dataRoot(), common::model::InternalError(fyrne::LogLevel::kError, details)));
    driver().setStatus(AppStatus::kUnstable);
  }

  // Waits until `id` is the one view shown, then checks its texts and its fill on screen.
  void expectOnlyView(const std::string& id, const std::vector<std::string>& texts,
                      const std::vector<std::pair<std::string, std::string>>& idTexts) {
    // All ids are checked anew on each poll, so a moment with two views, or with none, during a
    // change of view just keeps the wait going. A timeout returns from this method only; callers
    // that must stop wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(driver().waitUntil("\"" + id + "\" as the only view", [&] {
      for (const std::string& other : kViewIds) {
        // Unequal in two cases: the expected view is missing, or another one is there. With id
        // "mainView", a valid "startView" gives true against false and the poll fails.
        if (driver().byId(other).isValid() != (other == id)) {
          return false;
        }
      }
      return true;
    }));
    const Element view = driver().byId(id);
    EXPECT_TRUE(view.hasAncestor(driver().byId("rootView"))) << id << " is shown by the root view";
    for (const std::string& text : texts) {
      EXPECT_TRUE(driver().byText(text, view).isValid())
          << "\"" << text << "\" in " << id << "; shown: " << ::testing::PrintToString(driver().texts(view));
    }
    // byId is not given the view to search in, so the ancestor check is what ties the element to
    // this view.
    for (const auto& [childId, text] : idTexts) {
      const Element child = driver().byId(childId);
      EXPECT_TRUE(child.isValid() && child.hasAncestor(view)) << childId << " in " << id;
      EXPECT_EQ(ProgramDriver::text(child), text) << childId;
    }
    expectViewFill(id);
  }
};

struct ViewRow {
  // Ends up in the test's name, so it must be unique among the rows and hold only characters
  // GoogleTest accepts there.
  const char* name;
  std::function<void(UiViewsTest&)> reach;
  const char* viewId;
  std::vector<std::string> texts;
  std::vector<std::pair<std::string, std::string>> idTexts;
  // Steps after the view's checks, when the row goes on from it.
  std::function<void(UiViewsTest&)> then;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a row
// would be shown as raw bytes.
void PrintTo(const ViewRow& row, std::ostream* out) { *out << row.name; }

// Only this class takes a parameter, so the TEST_F cases on UiViewsTest run once and not once per
// row.
class UiViewPerStateTest : public UiViewsTest, public ::testing::WithParamInterface<ViewRow> {};

// Must stay above kViewRows, which copies it while being initialized: within one file, such
// objects are initialized in the order of their definitions.
const std::vector<std::string> kSignInTexts = {"Sign in", "Sign in with your store account in your web browser.",
                                               "Sign in with Harbor Sounds", "Sign in with Quarry Instruments",
                                               "Work offline"};

// Rows reach their view by what the cloud does, by a click, or, for states that pass too quickly
// or need a fault, through showByStatus and showError. An empty last member means that the row
// ends with the view's checks.
const ViewRow kViewRows[] = {
    {"FirstStartWithTheServersUp", [](UiViewsTest& test) { test.startAt("signInView"); }, "signInView",
     kSignInTexts, {}, {}},
    {"CloudStopped",
     [](UiViewsTest& test) {
       // The address goes down after prepare and before the start, so the program's first
       // connection already fails.
       test.prepare();
       test.servers().cloudAddress().stop();
       ASSERT_TRUE(test.driver().start());
     },
     "connectionView",
     {"Cannot reach the Doravin service", "Try again", "Work offline"},
     {{"connectionErrorText", "Couldn't connect to server"}},
     [](UiViewsTest& test) {
       // The same running program must recover: the address comes back without a restart, and the
       // click alone has to lead on to the sign-in view.
       ASSERT_TRUE(test.servers().cloudAddress().start());
       ASSERT_TRUE(test.driver().clickText("Try again"));
       test.expectOnlyView("signInView", kSignInTexts, {});
       test.driver().screenshot("sign-in-after-try-again");
     }},
    {"CloudAnswers502",
     [](UiViewsTest& test) {
       CloudScenario scenario;
       scenario.routes[CloudScenario::route("GET", "/clientdetails")] = nlohmann::json::array(
           {{{"status", 502}, {"contentType", "text/html"}, {"body", "<html><body>Bad Gateway</body></html>"}}});
       test.prepare(scenario);
       ASSERT_TRUE(test.driver().start());
     },
     "connectionView",
     {"The Doravin service answered HTTP 502", "Try again", "Work offline"},
     {},
     {}},
    {"MandatoryNewerVersion",
     [](UiViewsTest& test) {
       // 2.1.0 is above the program's own 2.0.2 and comes back in the text of updateText.
       test.prepare(CloudScenario{"2.1.0", true});
       ASSERT_TRUE(test.driver().start());
     },
     "updateView",
     {"Update required", "Quit"},
     {{"updateText", "Doravin 2.1.0 or newer is required to continue."}},
     {}},
    {"WorkOffline",
     [](UiViewsTest& test) {
       test.startAt("signInView");
       ASSERT_TRUE(test.driver().clickText("Work offline"));
     },
     "mainView",
     {"Offline", "Go online"},
     {{"offlineText", "Offline"}, {"versionText", "Doravin 2.0.2 Build 92"}},
     {}},
    {"Starting", [](UiViewsTest& test) { test.showByStatus(AppStatus::kStartup); }, "startView", {},
     {{"productName", "Doravin"}, {"startStatus", "Starting..."}}, {}},
    {"ImportingData", [](UiViewsTest& test) { test.showByStatus(AppStatus::kStartupDataImport); }, "startView", {},
     {{"productName", "Doravin"}, {"startStatus", "Importing data..."}}, {}},
    {"SigningIn", [](UiViewsTest& test) { test.showByStatus(AppStatus::kStartupConnect); }, "startView", {},
     {{"productName", "Doravin"}, {"startStatus", "Signing in..."}}, {}},
    {"InternalError", [](UiViewsTest& test) { test.showError("The catalog file could not be read."); }, "errorView",
     {"Something went wrong", "Open log folder", "Quit"},
     {{"errorText", "The catalog file could not be read."}},
     {}},
};

TEST_P(UiViewPerStateTest, ShowsTheViewOfTheState) {
  const ViewRow& row = GetParam();
  // An ASSERT inside a row's lambda returns from that lambda only. The macro ends the test here,
  // so the view is not awaited on a program that failed to start.
  ASSERT_NO_FATAL_FAILURE(row.reach(*this));
  ASSERT_NO_FATAL_FAILURE(expectOnlyView(row.viewId, row.texts, row.idTexts));
  driver().screenshot(row.viewId);
  // Calling an empty std::function throws std::bad_function_call, hence the check.
  if (row.then) {
    row.then(*this);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, UiViewPerStateTest, ::testing::ValuesIn(kViewRows),
                         [](const auto& row) { return std::string(row.param.name); });

// "Saved {time}" in local time, as the status bar writes a save time.
std::string savedText(fyrne::TimePoint time) {
  // to_time_t takes a time point in the system clock's own duration, which fyrne::TimePoint need
  // not have.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return std::string("Saved ") + text;
}

// The status bar of the main view, offline; the view is reached through the sign-in view.
void goOffline(UiViewsTest& test) {
  // Clicking needs the sign-in view on screen, and callers read the status bar's elements right
  // after this returns, so both are awaited.
  ASSERT_TRUE(test.waitForView("signInView"));
  ASSERT_TRUE(test.driver().clickText("Work offline"));
  ASSERT_TRUE(test.waitForView("statusBar"));
}

TEST_F(UiViewsTest, TheStatusBarShowsTheVersionAndTheLastSaveInLocalTime) {
  // Rounded down to the second so that a save time kept without fractions still passes: a start at
  // 10.7 s counts as 10 s, and a save recorded as 10 s is not earlier.
  const auto startedAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  prepare();
  ASSERT_TRUE(driver().start());
  const auto savedAt = [&] {
    const std::optional<app::model::AppData> data = driver().component<app::model::AppData>(driver().dataRoot());
    return data ? data->userSavedAt : std::nullopt;
  };
  // Reads both the record and the text on each poll, so a save that lands in between only changes
  // what is expected. With no save recorded yet it is false and the wait goes on.
  const auto showsSaveTime = [&] {
    const std::optional<fyrne::TimePoint> at = savedAt();
    return at.has_value() && ProgramDriver::text(driver().byId("savedText")) == savedText(*at);
  };
  ASSERT_NO_FATAL_FAILURE(goOffline(*this));
  EXPECT_EQ(ProgramDriver::text(driver().byId("versionText")), "Doravin 2.0.2 Build 92");
  // Going offline runs SaveUserData; once that save has finished, the status bar shows its time.
  ASSERT_TRUE(driver().waitUntil("the first save's time in the status bar", showsSaveTime));
  EXPECT_GE(*savedAt(), startedAt);
  EXPECT_LE(*savedAt(), std::chrono::system_clock::now());
  EXPECT_FALSE(m_folders.find("doravin.conf").empty());
  driver().screenshot("first-start");
  driver().stop();

  // The next start reads the save time back from the file and shows it until its own save.
  ASSERT_TRUE(driver().start());
  ASSERT_NO_FATAL_FAILURE(goOffline(*this));
  ASSERT_TRUE(savedAt().has_value());
  // Only a range is checked, because the value may be the one read back or already that of this
  // run's own save; both lie between startedAt and now.
  EXPECT_GE(*savedAt(), startedAt);
  EXPECT_LE(*savedAt(), std::chrono::system_clock::now());
  ASSERT_TRUE(driver().waitUntil("the save time in the status bar", showsSaveTime));
  EXPECT_EQ(ProgramDriver::text(driver().byId("versionText")), "Doravin 2.0.2 Build 92");
  driver().screenshot("saved");

  // The text follows the recorded time in local time, not the clock.
  std::tm longAgo{};
  // tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
  longAgo.tm_year = 2024 - 1900;
  longAgo.tm_mon = 2;
  longAgo.tm_mday = 9;
  longAgo.tm_hour = 7;
  longAgo.tm_min = 5;
  // Lets mktime work out whether daylight saving time applied on that date; the 0 from the
  // initializer would claim that it did not, and could shift the hour.
  longAgo.tm_isdst = -1;
  // A copy of the whole record is changed in one field and assigned back, so the other fields keep
  // their values.
  std::optional<app::model::AppData> data = driver().component<app::model::AppData>(driver().dataRoot());
  ASSERT_TRUE(data);
  data->userSavedAt =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::from_time_t(std::mktime(&longAgo)));
  ASSERT_TRUE(driver().assign(driver().dataRoot(), *data));
  ASSERT_TRUE(driver().waitUntil("the older save time", [&] {
    // A literal and not savedText, so the format itself is checked too; mktime read the fields as
    // local time, so 07:05 holds in any time zone.
    return ProgramDriver::text(driver().byId("savedText")) == "Saved 2024-03-09 07:05";
  }));
  driver().screenshot("saved-long-ago");
}

TEST_F(UiViewsTest, OpenLogFolderOpensTheSettingsFolderLogs) {
  showError("The catalog file could not be read.");
  ASSERT_TRUE(waitForView("errorView"));
  driver().screenshot("error");
  // The expected folder comes from the program's own action. Its answer is an Any, so success and
  // the held type are both asserted before folder is used.
  fyrne::Result<fyrne::Any> logPath = driver().system().actionRunner().run(fyrne::Any(app::actions::GetLogPath{}));
  ASSERT_TRUE(logPath);
  const auto* folder = logPath->tryGet<fyrne::Path>();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(std::filesystem::path(std::string(folder->text())).filename(), "logs");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(std::string(folder->text())) / "error.jsonl"));

  ASSERT_TRUE(driver().clickText("Open log folder"));
  ASSERT_TRUE(driver().waitUntil("an opened address", [&] { return !opener().opened().empty(); }));
  // Comparing the whole list also fails if a second address was opened.
  EXPECT_EQ(opener().opened(), std::vector<std::string>{fileAddress(std::string(folder->text()))});
  driver().screenshot("log-folder-opened");
}

}  // namespace
}  // namespace qeth::program::testing
