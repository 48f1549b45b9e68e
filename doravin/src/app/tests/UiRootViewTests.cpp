// The main document of the program's resource archive in a DOM of the application's runtime:
// its load handler readies the view states and makes the root view, which follows the status
// on the data root, whoever writes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/MainViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/detail/Dom.h"
#include "fyrne/gui/detail/PropNames.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/script/ScriptModule.h"
#include "support/AppTestHost.h"
#include "support/LogCapture.h"
#include "support/TestRenderContext.h"

namespace qeth::app {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

class UiRootViewTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    ASSERT_TRUE(system().loadModule<fyrne::script::ScriptModule>().hasValue());
    ASSERT_TRUE(system().start().hasValue());
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    m_dom = std::make_unique<fyrne::gui::detail::Dom>(system().context(), &m_gfx);
    const fyrne::gui::Document document(*m_dom);
    const std::string style = read("res:/style.fgui");
    ASSERT_TRUE(fyrne::gui::loadGlobals(document, style));
    ASSERT_TRUE(fyrne::gui::loadStyles(document, style));
    const fyrne::Result<fyrne::Nothing> loaded =
        fyrne::gui::loadDocument(document, read("res:/app.fgui"), fyrne::Path("res:/"), system().context().resources);
    ASSERT_TRUE(loaded) << loaded.error().message();
    // The application's own start settles first, so that only the test moves the status.
    ASSERT_TRUE(host().tickUntil([&] {
      const auto status = storage().getField<&model::AppState::status>(m_root);
      return status && *status != AppStatus::kStartup && *status != AppStatus::kStartupDataImport &&
             *status != AppStatus::kStartupConnect;
    }));
    system().actionRunner().cancelQueue("app", true);
    settle();
  }
  void TearDown() override {
    m_dom.reset();
    AppRuntimeTest::TearDown();
  }

  std::string read(const char* path) {
    auto loaded = system().context().resources->load(
        fyrne::Path(path), fyrne::TypeSet{fyrne::typeInfo<fyrne::core::TextData>().id}, "txt");
    EXPECT_TRUE(loaded) << path;
    if (!loaded) {
      return {};
    }
    auto text = fyrne::core::resourceText(*loaded);
    return text ? (*text)->content : std::string();
  }
  // The storage's signals reach the elements at their next state pass.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      m_dom->update();
      host().tick();
    }
  }
  void setStatus(AppStatus status) {
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{status}));
    settle();
  }
  Element byId(const char* id) { return fyrne::gui::Document(*m_dom).findById(id); }
  // The ids of the root view's children.
  std::vector<std::string> shown() {
    std::vector<std::string> ids;
    for (const Element child : byId("rootView").children()) {
      ids.push_back(child.id());
    }
    return ids;
  }
  static std::string text(const Element& element) {
    return element.getProp(kProp<"text">).tryConvert<std::string>().value_or("");
  }

  fyrne::EntityId m_root{0};
  fyrne::gui::testing::TestRenderContext m_gfx;
  std::unique_ptr<fyrne::gui::detail::Dom> m_dom;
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

// The top bar's settings button and task toggle flip their fields of the MainViewState.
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
  byId("taskToggle").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  byId("settingsButton").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  EXPECT_FALSE(state().showSettings);
  EXPECT_TRUE(state().showTasks);
}

}  // namespace
}  // namespace qeth::app
