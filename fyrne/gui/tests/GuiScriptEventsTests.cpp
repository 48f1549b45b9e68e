// Scripts and GUI events in a loaded document: the handler props "onClick" and "onLoad" (the
// named global function runs with the event; only a boolean true handles it) and the members
// addListener, removeListener and dispatchEvent of GuiElement.
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "registry/ElementContexts.h"
#include "fyrne/gui/PropNames.h"
#include "support/EventLog.h"
#include "support/ScriptErrorGuard.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

using events::MouseClickEvent;

// An event of the core's dispatcher only, without GUI event info.
struct PlainEvent {};
struct AppTag {};

// The document of the tests: root (onLoad) > panel (onClick) > button. Each function records
// its name; "clicked" keeps the event's current and target elements.
constexpr const char* kDocument = R"(<GuiDocument>
  <Script><![CDATA[
function _onLoad(ev) record("onLoad") loaded = ev.current return true end
function silent(ev) record("silent") end
function a(ev) record("a") return true end
function b(ev) record("b") return true end
function one(ev) record("one") current, target = ev.current, ev.target return 1 end
function yes(ev) record("yes") return true end
function raises(ev) record("raises") error("broken") end
]]></Script>
  <ElementTree id="root" onLoad="_onLoad">
    <box id="panel">
      <box id="button"/>
    </box>
  </ElementTree>
</GuiDocument>)";

class GuiScriptEventsTest : public testing::ScriptedDocumentTest {
protected:
  void beforeStart() override {
    db().bindModule<AppTag>("app", [](TypeDb& typeDb) { typeDb.registerEvent<PlainEvent>("Plain"); });
  }

  void setHandler(Element element, const char* prop, const char* name) {
    element.setProp(static_cast<PropId>(detail::textId(prop)), Any(std::string(name)));
  }
  lua_State* state() { return context->state->L(); }
  // Runs the chunk in the document's state; "ok" or the error message.
  std::string run(const std::string& code, lua_State* L = nullptr) {
    Result<script::ScriptRef> ran = script::runScript(L != nullptr ? L : state(), script::compileScript(code), "cases");
    return ran ? "ok" : std::string(ran.error().message());
  }
  // The element a script global holds.
  Element global(const char* name) {
    lua_State* L = state();
    lua_getglobal(L, name);
    script::LuaResult<Any> value = script::readAny(L, -1);
    lua_pop(L, 1);
    const Element* element = value ? value->tryGet<Element>() : nullptr;
    return element != nullptr ? *element : Element{};
  }
};

TEST_F(GuiScriptEventsTest, OnLoadRunsTheNamedFunctionWithTheElementAsCurrent) {
  load(kDocument);
  EXPECT_EQ(records, std::vector<std::string>{"onLoad"});
  EXPECT_EQ(global("loaded"), treeRoot);

  // A function that returns nothing and a name that names no function: the document loads and
  // nothing is reported.
  for (const char* name : {"silent", "absent"}) {
    SCOPED_TRACE(name);
    records.clear();
    dom = std::make_unique<detail::Dom>(host().system().context(), &gfx);
    std::string text = kDocument;
    text.replace(text.find("\"_onLoad\""), 9, std::string("\"") + name + "\"");
    load(text);
    EXPECT_EQ(records, name == std::string("silent") ? std::vector<std::string>{"silent"} : std::vector<std::string>{});
  }
}

TEST_F(GuiScriptEventsTest, ClickHandlersFollowTheLastNameAndRunInTheBubblePhase) {
  load(kDocument);
  Element panel = find("panel");
  const Element button = find("button");
  testing::EventLog outer;
  outer.listen<MouseClickEvent>(treeRoot);

  // Changing the name keeps one entry: only the second function runs; it handles the click.
  records.clear();
  setHandler(button, "onClick", "a");
  setHandler(button, "onClick", "b");
  EXPECT_EQ(button.dispatchEvent(MouseClickEvent{}), button);
  EXPECT_EQ(records, std::vector<std::string>{"b"});
  EXPECT_TRUE(outer.take().empty());

  // An empty name calls nothing.
  records.clear();
  setHandler(button, "onClick", "");
  EXPECT_FALSE(button.dispatchEvent(MouseClickEvent{}).isValid());
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(outer.take(), std::vector<std::string>{"MouseClickEvent root:bubble"});

  // The parent's function runs when the click bubbles up from the child; returning 1 or raising
  // does not stop the event, returning true does. Only the raising one is logged, with its place.
  struct Case {
    const char* function;
    bool handled;
  };
  for (const Case c : {Case{"one", false}, Case{"raises", false}, Case{"yes", true}}) {
    SCOPED_TRACE(c.function);
    const testing::ExpectScriptErrors errors;
    records.clear();
    setHandler(panel, "onClick", c.function);
    const Element handledBy = button.dispatchEvent(MouseClickEvent{});
    EXPECT_EQ(records, std::vector<std::string>{c.function});
    EXPECT_EQ(handledBy, c.handled ? panel : Element{});
    EXPECT_EQ(outer.take().size(), c.handled ? 0u : 1u);
    const std::vector<std::string> lines = errors.lines();
    if (c.function == std::string("raises")) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(std::regex_search(lines[0], std::regex("^Script error in the handler \"raises\": [^\n]*:8: broken\n")))
          << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  EXPECT_EQ(global("current"), panel);
  EXPECT_EQ(global("target"), button);

  // Removing the prop disconnects the handler.
  records.clear();
  panel.removeProp(static_cast<PropId>(detail::textId("onClick")));
  button.dispatchEvent(MouseClickEvent{});
  EXPECT_TRUE(records.empty());
}

// Script listeners on root > panel > button, clicked at the button.
TEST_F(GuiScriptEventsTest, AListenerAnswerStopsTheBubblingClickOnlyWhenTrueInLua) {
  load(kDocument);
  expose("panel", find("panel"));
  expose("button", find("button"));
  ASSERT_EQ(run("panel:addListener(Gui.Events.MouseClickEvent, function(ev) record('panel') end)"), "ok");
  struct Case {
    const char* answer;
    bool handled;
  };
  const Case cases[] = {{"return true", true}, {"return 0", true},     {"return ''", true},
                        {"", false},           {"return false", false}, {"return nil", false},
                        {"error('broken')", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const testing::ExpectScriptErrors errors;
    records.clear();
    ASSERT_EQ(run(std::string("function answer(ev) record('button') ") + c.answer +
                  " end\nbutton:addListener(Gui.Events.MouseClickEvent, answer)\n"
                  "record(tostring(button:dispatchEvent(Gui.Events.MouseClickEvent:new())))\n"
                  "button:removeListener(answer)"),
              "ok");
    const std::vector<std::string> handled{"button", "true"};
    const std::vector<std::string> passed{"button", "panel", "false"};
    EXPECT_EQ(records, c.handled ? handled : passed);
    // Only the raising listener is logged, with the chunk and line where it raised.
    const std::vector<std::string> lines = errors.lines();
    if (std::string_view(c.answer).starts_with("error")) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(lines[0].starts_with("Script error in the handler of MouseClickEvent: [string \"cases\"]:1: broken\n")) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }

  // The event type itself dispatches a default event; the same function added twice goes with
  // one removal, for every event type.
  records.clear();
  ASSERT_EQ(run("function twice(ev) record('twice') end\n"
                "button:addListener(Gui.Events.MouseClickEvent, twice)\n"
                "button:addListener(Gui.Events.MouseClickEvent, twice)\n"
                "button:addListener(Gui.Events.MouseDownEvent, twice)\n"
                "button:dispatchEvent(Gui.Events.MouseClickEvent)\n"
                "button:removeListener(twice)\n"
                "button:removeListener(twice)\n"
                "button:dispatchEvent(Gui.Events.MouseClickEvent)\n"
                "button:dispatchEvent(Gui.Events.MouseDownEvent)"),
            "ok");
  EXPECT_EQ(records, (std::vector<std::string>{"twice", "twice", "panel", "panel"}));
}

// A listener that raises on every click is logged once per frame, and again in the next frame;
// a different error in the same frame is logged too.
TEST_F(GuiScriptEventsTest, ARaisingListenerIsLoggedOncePerErrorAndFrame) {
  load(kDocument);
  expose("button", find("button"));
  const testing::ExpectScriptErrors errors;
  ASSERT_EQ(run("button:addListener(Gui.Events.MouseClickEvent, function(ev) error('first') end)\n"
                "button:addListener(Gui.Events.MouseDownEvent, function(ev) local t = nil return t.x end)"),
            "ok");
  const Element button = find("button");
  button.dispatchEvent(MouseClickEvent{});
  button.dispatchEvent(MouseClickEvent{});
  button.dispatchEvent(events::MouseDownEvent{});
  ASSERT_EQ(errors.lines().size(), 2u);
  EXPECT_TRUE(errors.lines()[0].starts_with("Script error in the handler of MouseClickEvent: [string \"cases\"]:1: first")) << errors.lines()[0];
  EXPECT_TRUE(errors.lines()[1].starts_with("Script error in the handler of MouseDownEvent: [string \"cases\"]:2: attempt to index"))
      << errors.lines()[1];
  dom->update();
  button.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(errors.lines().size(), 3u);
}

// A script error that no ExpectScriptErrors expects fails the test that was running.
TEST_F(GuiScriptEventsTest, AnUnexpectedScriptErrorFailsTheRunningTest) {
  load(kDocument);
  setHandler(find("panel"), "onClick", "raises");
  const Element button = find("button");
  EXPECT_NONFATAL_FAILURE((void)button.dispatchEvent(MouseClickEvent{}),
                          "A script error was logged: Script error in the handler \"raises\": ");
}

TEST_F(GuiScriptEventsTest, ListenerArgumentsThatAreNoGuiEventOrNoFunctionRaise) {
  load(kDocument);
  expose("button", find("button"));
  expose("invalid", Element{});
  records.clear();
  struct Case {
    const char* code;
    const char* error;  // the end of the message; null: runs
  };
  const Case cases[] = {
      {"button:addListener(Gui.Events.MouseClickEvent, 42)", "Event handler must be callable"},
      {"button:addListener(App.Events.Plain, function() end)", "Invalid gui event type"},
      {"button:dispatchEvent({})", "Invalid gui event type"},
      {"button:dispatchEvent(App.Events.Plain)", "Invalid gui event type"},
      {"button:removeListener(function() end)", nullptr},
      {"invalid:addListener(Gui.Events.MouseClickEvent, function() record('invalid') return true end)", nullptr},
      {"assert(invalid:dispatchEvent(Gui.Events.MouseClickEvent) == false)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string result = run(c.code);
    if (c.error == nullptr) {
      EXPECT_EQ(result, "ok");
    } else {
      const std::string positioned = "[string \"cases\"]:1: " + std::string(c.error);
      const std::size_t at = result.find(positioned);
      ASSERT_NE(at, std::string::npos) << result;
      EXPECT_EQ(result.find("]:1: "), at + positioned.find("]:1: ")) << "one script position: " << result;
    }
  }
  EXPECT_FALSE(find("button").dispatchEvent(MouseClickEvent{}).isValid());
  EXPECT_TRUE(records.empty());
}

// Two states listen on one element: closing one drops only its listeners; an element destroyed
// before its state closes leaves no close hook behind (AddressSanitizer would see a call into
// the freed container).
TEST_F(GuiScriptEventsTest, ClosingAStateDropsOnlyItsListenersAndADestroyedElementLeavesNoHook) {
  load(kDocument);
  const Element panel = find("panel");
  const Element button = find("button");
  Result<ElementContextWrapper<ScriptElementContext>*> other = Element::createScriptContext(panel);
  ASSERT_TRUE(other) << other.error().message();
  std::shared_ptr<script::ScriptState> otherState = (*other)->value.state;
  expose("button", button);
  expose("button", button, &(*other)->value);
  ASSERT_EQ(run("button:addListener(Gui.Events.MouseClickEvent, function() record('document') end)"), "ok");
  ASSERT_EQ(run("button:addListener(Gui.Events.MouseClickEvent, function() record('other') end)", otherState->L()), "ok");
  records.clear();
  button.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(records, (std::vector<std::string>{"other", "document"}));

  detail::contextValue<ScriptElementContext>(treeRoot)->state->close();
  records.clear();
  button.dispatchEvent(MouseClickEvent{});
  EXPECT_EQ(records, std::vector<std::string>{"other"});

  ASSERT_TRUE(panel.children().remove(button));
  dom->update();
  otherState->close();
}

}  // namespace
}  // namespace fyrne::gui
