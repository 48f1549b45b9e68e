// The end-to-end driver itself: the program in the test's process, its window's element tree,
// input pushed at elements, waits, screenshots and dialog answers.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/model/AppStatus.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Path.h"
#include "fyrne/System.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiEventHandler.h"
#include "fyrne/gui/actions/ShowNativeFolderDialog.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/MouseScrollEvent.h"
#include "fyrne/gui/events/TextInputEvent.h"
#include "fyrne/gui/PropNames.h"
#include "support/ProgramDriver.h"
#include "support/ProgramRun.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
namespace events = fyrne::gui::events;

// Without services the start ends at kConnectionError; the test then shows the start view (with
// the product name) by the status, as the views follow it.
class ProgramDriverTest : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test's body from running, so the tests may rely on the
  // start view being there.
  void SetUp() override {
    ASSERT_TRUE(m_driver.start());
    // The start has to be over before the status is set by hand; otherwise its connection error
    // could still replace kStartup and take the view away.
    ASSERT_TRUE(m_driver.waitUntil("the start to end at the connection error",
                                   [&] { return m_driver.status() == app::AppStatus::kConnectionError; }));
    m_driver.setStatus(app::AppStatus::kStartup);
    ASSERT_TRUE(m_driver.waitUntil("the product name", [&] { return m_driver.byId("productName").isValid(); }));
  }

  // The driver is built from the folders, so they are declared first: members are constructed in
  // this order and destroyed in reverse.
  ProgramFolders m_folders;
  ProgramDriver m_driver{m_folders};
};

TEST_F(ProgramDriverTest, FindsElementsAndPushesInputAtThem) {
  const Element name = m_driver.byId("productName");
  EXPECT_EQ(m_driver.byText("Doravin"), name);
  EXPECT_EQ(ProgramDriver::text(name), "Doravin");
  EXPECT_FALSE(m_driver.byText("No element shows this").isValid());
  EXPECT_FALSE(m_driver.byId("noSuchElement").isValid());
  const std::vector<std::string> texts = m_driver.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Doravin"), texts.end());
  const fyrne::gfx::Rect<float> box = ProgramDriver::rect(name);
  EXPECT_GT(box.wh.x, 0.0f);
  EXPECT_GT(box.wh.y, 0.0f);
  EXPECT_GE(box.xy.x, 0.0f);
  // The program's window is at least 1080 by 480, so a box within these bounds lies within the
  // window.
  EXPECT_LE(box.xy.x + box.wh.x, 1080.0f);
  EXPECT_LE(box.xy.y + box.wh.y, 480.0f);

  // The listeners' lambdas write into these variables, which are declared before the listeners so
  // that they outlive them.
  std::vector<fyrne::gfx::Vector2<float>> clicks;
  std::vector<fyrne::gfx::Vector2<float>> scrolls;
  int keys = 0;
  std::string typed;
  fyrne::gui::GuiEventHandler<events::MouseClickEvent> clickListener;
  fyrne::gui::GuiEventHandler<events::MouseScrollEvent> scrollListener;
  fyrne::gui::GuiEventHandler<events::KeyDownEvent> keyListener;
  fyrne::gui::GuiEventHandler<events::TextInputEvent> textListener;
  clickListener.listen(m_driver.root(), true, [&](const events::MouseClickEvent& event) { clicks.push_back(event.pos); });
  scrollListener.listen(m_driver.root(), true, [&](const events::MouseScrollEvent& event) { scrolls.push_back(event.pos); });
  keyListener.listen(m_driver.root(), true, [&](const events::KeyDownEvent&) { ++keys; });
  textListener.listen(m_driver.root(), true, [&](const events::TextInputEvent& event) { typed += event.text; });

  // These calls only push input; the handlers run in the frames that `waitUntil` goes through.
  m_driver.click(name);
  m_driver.scroll(name, 1.0f);
  m_driver.pressKey(SDLK_TAB);
  m_driver.typeText("ab");
  ASSERT_TRUE(m_driver.waitUntil("the pushed input", [&] {
    // The text is compared whole because "a" and "b" may arrive as separate events.
    return !clicks.empty() && !scrolls.empty() && keys > 0 && typed == "ab";
  }));
  // For a box at (100, 40) of 200 by 20 the centre is (200, 50).
  const fyrne::gfx::Vector2<float> centre{box.xy.x + box.wh.x / 2, box.xy.y + box.wh.y / 2};
  // The click lands at the centre, in the element's or the window's coordinates.
  EXPECT_TRUE(clicks.front() == centre || clicks.front() == name.toLocal(centre)) << clicks.front().x;
  EXPECT_EQ(clicks.size(), 1U);
  EXPECT_EQ(keys, 1);

  const std::filesystem::path shot = m_driver.screenshot("product-name");
  // Screenshots are numbered within a test, and this is its first.
  EXPECT_EQ(shot.filename(), "01-product-name.png");
  EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
}

// A pass with nothing due ends waiting for SDL's events, as the program's loop does when idle;
// input pushed after it still reaches the program in the next frame, the one a test runs for it.
TEST_F(ProgramDriverTest, InputPushedAfterAnIdlePassArrivesInTheNextFrame) {
  int keys = 0;
  std::string typed;
  fyrne::gui::GuiEventHandler<events::KeyDownEvent> keyListener;
  fyrne::gui::GuiEventHandler<events::TextInputEvent> textListener;
  keyListener.listen(m_driver.root(), true, [&](const events::KeyDownEvent&) { ++keys; });
  textListener.listen(m_driver.root(), true, [&](const events::TextInputEvent& event) { typed += event.text; });
  // Stands for the idle wait: it lasts up to 1 ms, and with a null pointer SDL leaves any event it
  // finds in the queue.
  static_cast<void>(SDL_WaitEventTimeout(nullptr, 1));
  m_driver.pressKey(SDLK_TAB);
  m_driver.typeText("a");
  // One single frame instead of `waitUntil`, so input that came a frame late would fail the test.
  ASSERT_TRUE(m_driver.frame());
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(typed, "a");
}

// Ids that repeat across a document are looked up below a parent, where a list's children out
// of view are undisplayed but still there; props read as they apply.
TEST_F(ProgramDriverTest, FindsIdsBelowAParentDisplayedOrNotAndReadsProps) {
  using fyrne::gui::detail::kProp;
  Element name = m_driver.byId("productName");
  ASSERT_TRUE(name.isValid());
  const Element parent = name.parent();
  EXPECT_EQ(ProgramDriver::byId("productName", m_driver.root()), name);
  EXPECT_EQ(ProgramDriver::byId("productName", parent), name);
  EXPECT_FALSE(ProgramDriver::byId("productName", name).isValid()) << "the parent itself is not below it";
  // A default-made Element is invalid, and a lookup below it finds nothing instead of failing.
  EXPECT_FALSE(ProgramDriver::byId("productName", Element()).isValid());
  const std::vector<Element> children = ProgramDriver::children(parent);
  EXPECT_NE(std::find(children.begin(), children.end(), name), children.end());
  EXPECT_TRUE(ProgramDriver::children(Element()).empty());

  EXPECT_EQ(ProgramDriver::prop<fyrne::gui::Display>(name, kProp<"display">), fyrne::gui::Display::kFlex);
  EXPECT_EQ(ProgramDriver::prop<bool>(name, kProp<"disabled">), false);
  // The prop holds a Display, so reading it as a string gives no value; nothing is converted.
  EXPECT_FALSE(ProgramDriver::prop<std::string>(name, kProp<"display">).has_value()) << "another type";
  ASSERT_TRUE(name.setProp(kProp<"display">, fyrne::Any(fyrne::gui::Display::kNone)));
  // The new display value takes effect in the frames that follow, not in `setProp` itself.
  m_driver.frames(2);
  // The member `byId` finds displayed elements only, while the static one, given a parent, still
  // finds the hidden element.
  EXPECT_FALSE(m_driver.byId("productName").isValid());
  EXPECT_EQ(ProgramDriver::byId("productName", parent), name);
  EXPECT_EQ(ProgramDriver::prop<fyrne::gui::Display>(name, kProp<"display">), fyrne::gui::Display::kNone);
  // The colour is read as 0xRRGGBB, without alpha; text that isn't a colour gives no value.
  EXPECT_EQ(ProgramDriver::colorOf("#3fae6a"), 0x3fae6aU);
  EXPECT_FALSE(ProgramDriver::colorOf("no colour").has_value());
}

TEST_F(ProgramDriverTest, AFailedWaitNamesItsConditionShowsTheLogAndKeepsAScreenshot) {
  // The macro passes only if the statement raises exactly one non-fatal failure containing the
  // given text, so the wait has to fail. The limit of 200 ms keeps the certain timeout short.
  EXPECT_NONFATAL_FAILURE(
      (void)m_driver.waitUntil("a condition that never holds", [] { return false; }, std::chrono::milliseconds(200)),
      "Timed out waiting for: a condition that never holds");
  // Each macro checks one piece of text, so a second failed wait is needed for the log part. It
  // also adds the second screenshot expected below.
  EXPECT_NONFATAL_FAILURE(
      (void)m_driver.waitUntil("again", [] { return false; }, std::chrono::milliseconds(200)),
      "Last log lines:\n[");
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Artefacts lie in a folder named after suite and test, joined by a dot, here starting with
  // "ProgramDriverTest.".
  const std::filesystem::path folder = std::filesystem::path(QETH_TEST_ARTIFACTS) /
                                       (std::string(test->test_suite_name()) + "." + test->name());
  EXPECT_TRUE(std::filesystem::exists(folder / "01-failure.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "02-failure.png"));
}

TEST_F(ProgramDriverTest, AnswersNativeDialogsInOrderAndCancelsUnpreparedOnes) {
  // Answers are used up in the order given: first the chosen folder, then, for `nullopt`, a
  // cancelled dialog.
  m_driver.answerNextDialog(std::vector<std::string>{m_folders.root().string()});
  m_driver.answerNextDialog(std::nullopt);
  fyrne::ActionRunner& runner = m_driver.system().actionRunner();
  const auto chosen = [&] {
    fyrne::Result<fyrne::Any> result = runner.run(fyrne::Any(fyrne::gui::actions::ShowNativeFolderDialog{}));
    EXPECT_TRUE(result) << result.error().message();
    // A failed run or a result of another type becomes "no path", which keeps it apart from the
    // empty path of a cancelled dialog.
    const auto* path = result ? result->tryGet<fyrne::Path>() : nullptr;
    return path != nullptr ? std::string(path->text()) : std::string("no path");
  };
  EXPECT_EQ(chosen(), m_folders.root().string());
  EXPECT_EQ(chosen(), "");
  EXPECT_EQ(chosen(), "") << "a dialog without a prepared answer is cancelled";
  // The count includes the dialog that had no prepared answer.
  EXPECT_EQ(m_driver.dialogsShown(), 3);
}

}  // namespace
}  // namespace qeth::program::testing
