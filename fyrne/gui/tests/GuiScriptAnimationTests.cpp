// Scripts build animation sequences on an element's props (GuiStyle's sequence, stop and
// isPlaying, and GuiAnimationSequence's steps) that the DOM plays; frames are stepped by 0.125 s,
// which floats hold exactly.
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropId.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/gui/PropNames.h"
#include "support/ScriptErrorGuard.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

// The tests count in frames of this length: 0.25 s takes two, 0.5 s takes four and 1 s takes
// eight.
constexpr float kFrame = 0.125f;

// The script defines P and called as globals that the snippets in the tests use. called records
// the id of the element it is given, hence the expected text "called el". The width of el is set
// to 0 so that its animation has a known start.
constexpr const char* kAnimationDocument = R"(<GuiDocument>
  <Script><![CDATA[
P = Gui.Props
function called(e) record("called " .. e.props:get(P.Id)) end
]]></Script>
  <ElementTree id="root">
    <box id="el" width="0"/>
    <box id="other"/>
  </ElementTree>
</GuiDocument>)";

class GuiScriptAnimationTest : public testing::ScriptedDocumentTest {
protected:
  // The document has to be loaded before find can return el, and one frame passes before a test
  // adds its first sequence.
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    loadExposing(kAnimationDocument, {"el", "other"});
    el = find("el");
    step(kFrame);
  }
  static PropId prop(const char* name) { return static_cast<PropId>(detail::textId(name)); }
  // Falls back to -1 when the prop is missing or not a number, a value that none of the equality
  // checks expects.
  float opacity(const Element& element) { return element.getProp(prop("opacity")).tryConvert<float>().value_or(-1); }
  float width() { return el.getProp(prop("width")).tryConvert<Length>().value_or(Length{}).value; }
  // Steps frames and keeps what the script recorded meanwhile.
  std::vector<std::string> frames(int count) {
    std::vector<std::string> seen;
    for (int i = 0; i < count; ++i) {
      // Cleared before each step, so anything recorded earlier, such as during eval, is dropped
      // and only what these frames recorded is returned, in order.
      records.clear();
      step(kFrame);
      seen.insert(seen.end(), records.begin(), records.end());
    }
    return seen;
  }

  Element el;
};

TEST_F(GuiScriptAnimationTest, ACallAfterNextWaitsForTheLongestAnimationOfItsGroup) {
  // The four steps are the two animations, the wait added by next and the call. next returns the
  // same object, which lets calls be chained after it.
  ASSERT_EQ(eval("local s = el.props:sequence():animate(P.Opacity, 0, 0.5):animate(P.Width, 100, 0.25)\n"
                 "assert(rawequal(s:next(), s)) s:call(called) return s.size"),
            "4");
  // Both animations start in the first frame and move in it; the call waits for the longer
  // one's 0.5 s, counted from the next frame.
  EXPECT_TRUE(frames(1).empty());
  EXPECT_LT(opacity(el), 1.0f);
  EXPECT_GT(width(), 0.0f);
  EXPECT_TRUE(frames(1).empty());
  // Two frames make 0.25 s, the whole duration of the width animation, while opacity is only
  // halfway through its time.
  EXPECT_EQ(width(), 100.0f);
  EXPECT_GT(opacity(el), 0.0f);
  EXPECT_TRUE(frames(2).empty());
  EXPECT_EQ(opacity(el), 0.0f);
  // This is the fifth frame. The wait starts with the second one and lasts four frames of 0.125 s,
  // so it ends one frame after opacity has reached 0.
  EXPECT_EQ(frames(1), std::vector<std::string>{"called el"});
  EXPECT_TRUE(frames(2).empty()) << "each call once";
}

TEST_F(GuiScriptAnimationTest, AnimateDefaultsToTheQuadraticCurveEasingOut) {
  const Element other = find("other");
  ASSERT_EQ(eval("el.props:sequence():animate(P.Opacity, 0, 1)\n"
                 "other.props:sequence():animate(P.Opacity, 0, 1, Gui.Tween.kQuad, Gui.Ease.kOut)"),
            "nil");
  // Comparing after each of the eight frames checks the whole curve; two different curves could
  // still agree at the end.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    frames(1);
    EXPECT_EQ(opacity(el), opacity(other));
  }
  EXPECT_EQ(opacity(el), 0.0f);
  // At half time the quadratic ease-out has covered three quarters of the way.
  ASSERT_EQ(eval("el.props:sequence():animate(P.Opacity, 1, 1)"), "nil");
  // Opacity starts from the 0 left by the first animation. After four of eight frames the time is
  // 0.5, and 1 - (1 - 0.5)² gives 0.75.
  frames(4);
  EXPECT_EQ(opacity(el), 0.75f);
}

TEST_F(GuiScriptAnimationTest, StepsThatAppendNothingOrSetAtOnce) {
  // Sizes count the steps really appended. Delays of zero or less, an unknown prop and a value
  // that does not convert add nothing and raise no error, and next adds no wait after a plain
  // delay. stop, remove and set on a known prop count as one step each.
  expectCases({
      {"local s = el.props:sequence() s:delay(0) s:delay(-1) s:next() return s.size .. tostring(s.empty)", "0true"},
      // Duration 0 is a set step and leaves the group length alone, so next adds no wait.
      {"local s = el.props:sequence():animate(P.Opacity, 0.5, 0) s:next() return s.size", "1"},
      {"local s = el.props:sequence():delay(1):next() return s.size", "1"},
      {"return tostring(el.props:sequence().id)", "nil"},
      {"local s = el.props:sequence() s:set(P.Opacity, 'x') s:set(12345, 1) s:stop(12345) s:remove(12345) return s.size",
       "0"},
      {"local s = el.props:sequence() s:stop(P.Opacity) s:remove(P.Opacity) s:set(P.Opacity, 0.5) return s.size", "3"},
  });
  frames(1);
  EXPECT_EQ(opacity(el), 0.5f);
}

TEST_F(GuiScriptAnimationTest, ArgumentErrors) {
  // animate raises an error for the unknown prop that set ignores. Argument numbers include the
  // sequence itself as the first, so 'quad', the fourth value in the parentheses, is reported as
  // #5. remove returns nil, so nothing can be chained after it.
  expectCases({
      {"el.props:sequence():animate(12345, 0, 1)", "error: cases:2: Invalid argument for prop"},
      {"el.props:sequence():animate(P.FillColor, 'nocolour', 1)", "error: cases:2: Invalid argument for target value"},
      {"el.props:sequence():animate(P.Opacity, 0, 1, 'quad')",
       "error: cases:2: Error decoding argument #5: The lua object can't be cast to desired type"},
      {"el.props:sequence():call('x')", "error: cases:2: Argument must be callable"},
      {"el.props:sequence():remove(P.Opacity):delay(1)", "error: cases:2: attempt to index a nil value"},
  });
}

TEST_F(GuiScriptAnimationTest, ARaisingCallIsLoggedAndTheSequenceGoesOn) {
  // Created before any frame runs, because the error is raised when the call step plays and not
  // while eval builds the sequence.
  const testing::ExpectScriptErrors errors;
  ASSERT_EQ(eval("el.props:sequence():call(function() error('broken') end):delay(0.125):call(called)"), "nil");
  // The failing call runs in the first frame and the 0.125 s delay ends in the second, where the
  // next call still takes place.
  EXPECT_EQ(frames(2), std::vector<std::string>{"called el"});
  const std::vector<std::string> lines = errors.lines();
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is compared, up to the line break; whatever follows the message is left open.
  EXPECT_TRUE(lines[0].starts_with("Script error in an animation call step: cases:2: broken\n")) << lines[0];
}

TEST_F(GuiScriptAnimationTest, NamedSequencesRestartAndStop) {
  // Asking for 'spin' again empties the sequence that a also refers to, so after one new delay
  // both report size 1 and not 2. stop without a name clears named and unnamed sequences alike,
  // yet the old handle still accepts steps: delay does not return nil.
  expectCases({
      {"local a = el.props:sequence('spin'):delay(1):delay(1) local b = el.props:sequence('spin'):delay(1)\n"
       "return a.size .. b.size .. tostring(el.props:isPlaying('spin'))",
       "11true"},
      {"el.props:stop('spin') return tostring(el.props:isPlaying('spin'))", "false"},
      {"local s = el.props:sequence('x'):delay(1) local t = el.props:sequence():delay(1) el.props:stop()\n"
       "return s.size .. t.size .. tostring(el.props:isPlaying('x')) .. tostring(s:delay(1) == nil)",
       "00falsefalse"},
      // An invalid element's sequence takes steps that go nowhere.
      {"local s = GuiElement().props:sequence('x'):delay(1) GuiElement().props:stop()\n"
       "return s.size .. tostring(GuiElement().props:isPlaying('x'))",
       "0false"},
  });
}

TEST_F(GuiScriptAnimationTest, ACallStepOfAClosedStateDoesNothing) {
  const Element other = find("other");
  // Gives other a script state of its own, apart from the one that the rest of the tests use, so
  // that it can be closed alone.
  Result<ElementContextWrapper<ScriptElementContext>*> made = Element::createScriptContext(other);
  ASSERT_TRUE(made) << made.error().message();
  // A shared pointer of its own keeps the state object alive for the close below.
  std::shared_ptr<script::ScriptState> state = (*made)->value.state;
  const ScriptElementContext* otherContext = &(*made)->value;
  // el is made known to that second state, so the sequence sits on el while its callback belongs
  // to the state of other.
  expose("el", el, otherContext);
  ASSERT_EQ(eval("el.props:sequence():delay(0.125):call(function(e) record('late') end)", otherContext), "nil");
  // Closed before any frame is stepped, so the call step is still pending. The three frames below
  // make 0.375 s, well past its 0.125 s delay, and the callback must not have recorded anything.
  state->close();
  EXPECT_TRUE(frames(3).empty());
}

}  // namespace
}  // namespace fyrne::gui
