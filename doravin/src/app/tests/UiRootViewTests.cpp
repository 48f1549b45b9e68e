// The main document of the program's resource archive in a DOM of the application's runtime:
// its load handler readies the view states and makes the root view, which follows the status
// on the data root, whoever writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/MainViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "support/AppDocumentTest.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

class UiRootViewTest : public testing::AppDocumentTest {
protected:
  // The ids of the root view's children.
  std::vector<std::string> shown() {
    std::vector<std::string> ids;
    for (const Element child : byId("rootView").children()) {
      ids.push_back(child.id());
    }
    return ids;
  }
};

TEST_F(UiRootViewTest, TheLoadHandlerReadiesTheViewStatesAndMakesTheRootView) {
  const Element rootView = byId("rootView");
  ASSERT_TRUE(rootView.isValid());
  EXPECT_EQ(rootView.parent(), byId("appTree"));
  EXPECT_EQ(rootView.getProp(kProp<"entity">).tryConvert<fyrne::EntityId>(), m_root);
  EXPECT_TRUE(storage().has(m_root, fyrne::typeInfo<model::MainViewState>().id));
  EXPECT_TRUE(storage().has(m_root, fyrne::typeInfo<model::TaskListViewState>().id));
  EXPECT_FALSE(rootView.getProp(kProp<"fillColor">).empty()) << "the root view fills the window";
}

TEST_F(UiRootViewTest, TheViewFollowsTheStatusAndStaysWhileTheStatusMovesWithinIt) {
  testing::LogCapture log;
  setStatus(AppStatus::kStartup);
  ASSERT_EQ(shown(), std::vector<std::string>{"startView"});
  const Element start = byId("startView");
  EXPECT_EQ(text(byId("startStatus")), "Starting...");
  setStatus(AppStatus::kStartupDataImport);
  EXPECT_EQ(text(byId("startStatus")), "Importing data...");
  setStatus(AppStatus::kStartupConnect);
  EXPECT_EQ(text(byId("startStatus")), "Signing in...");
  EXPECT_EQ(byId("startView"), start) << "the start view was kept, only its line changed";

  struct Step {
    AppStatus status;
    std::vector<std::string> views;
  };
  for (const Step& step : {Step{AppStatus::kAuthError, {"signInView"}}, Step{AppStatus::kUnknown, {}},
                           Step{AppStatus::kConnectionError, {"connectionView"}},
                           Step{AppStatus::kUpdateRequired, {"updateView"}}, Step{AppStatus::kUnstable, {"errorView"}},
                           Step{AppStatus::kOnline, {"mainView"}}, Step{AppStatus::kShutdown, {}}}) {
    SCOPED_TRACE(static_cast<int>(step.status));
    setStatus(step.status);
    EXPECT_EQ(shown(), step.views);
  }

  // Online and offline share the main view; only the offline part of its status bar changes.
  setStatus(AppStatus::kOnline);
  const Element main = byId("mainView");
  const auto offlineShown = [&] {
    return byId("offlineText").parent().getProp(kProp<"display">).tryConvert<fyrne::gui::Display>() !=
           fyrne::gui::Display::kNone;
  };
  EXPECT_FALSE(offlineShown());
  setStatus(AppStatus::kOffline);
  EXPECT_EQ(byId("mainView"), main);
  EXPECT_TRUE(offlineShown());
  EXPECT_TRUE(log.linesOf("script").empty()) << "no script failed";
}

// The top bar's settings button flips its field of the MainViewState; showTasks follows the
// tasks alone, so the top bar has no button for it.
TEST_F(UiRootViewTest, TheTopBarButtonsFlipTheMainViewState) {
  setStatus(AppStatus::kOnline);
  const auto state = [&] {
    const auto read = storage().get<model::MainViewState>(m_root);
    return read && read->value() != nullptr ? *read->value() : model::MainViewState{};
  };
  ASSERT_FALSE(state().showSettings);
  byId("settingsButton").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  EXPECT_TRUE(state().showSettings);
  EXPECT_FALSE(state().showTasks);
  EXPECT_FALSE(byId("taskToggle").isValid());
  byId("settingsButton").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  EXPECT_FALSE(state().showSettings);
  EXPECT_FALSE(state().showTasks);
}

}  // namespace
}  // namespace qeth::app
