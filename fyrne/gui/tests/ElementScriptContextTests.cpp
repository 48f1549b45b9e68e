/*
 * Follows the script state of a "script" element from its creation to its replacement. Setting up
 * the element creates a state, runs the registered hooks on it, makes its shared tables read-only
 * and publishes it as an element context, which listeners below the element are told about. The
 * tests read that state through stateOf and run Lua chunks in it. startWindow has to come before
 * an element is created, and a hook has to be registered before the element whose state it should
 * see.
 */
#include <fyrne/ActionContext.h>
#include <fyrne/StringId.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "registry/ContextSourceState.h"
#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "support/ChunkCases.h"
#include "support/ElementTreeFixture.h"
#include "support/ScriptFixture.h"

namespace fyrne::gui {
namespace {

using gui::actions::BindGuiScriptState;

constexpr auto kScriptTag = static_cast<TagId>(StringId{"script"}.value);

// A started System with the script module and the test module "gui", and a DOM of its window.
class ElementScriptContextTest : public script::test::ScriptTest {
protected:
  // The test module is bound before startWindow starts the system, so the name "gui" is known by
  // the time a script state is made.
  void SetUp() override {
    ScriptTest::SetUp();
    db().bindModule<testing::GuiModuleTag>("gui", &testing::bindGuiTestModule);
  }
  void TearDown() override {
    // The DOM was built from the context of the running system, so it has to go before the base
    // class takes that system down.
    dom.reset();
    ScriptTest::TearDown();
  }

  // Starting is kept out of SetUp so that a test can register its hooks first.
  void startWindow() {
    start();
    dom = std::make_unique<gui::detail::Dom>(host().system().context());
  }

  // The pointer is borrowed from the context and is null when the element has none. Creating the
  // context again replaces the state, so ask again instead of keeping the result.
  static script::ScriptState* stateOf(const Element& element) {
    auto* context = gui::detail::contextValue<ScriptElementContext>(element);
    return context != nullptr ? context->state.get() : nullptr;
  }

  std::unique_ptr<gui::detail::Dom> dom;
};

void countProviders(int* calls, Element, Element) { ++*calls; }

TEST_F(ElementScriptContextTest, CreatingTheContextAgainReplacesTheStateAndPublishesIt) {
  startWindow();
  Element scripted = Element::create(&dom->registry(), kScriptTag);
  dom->root().children().append(scripted);
  script::ScriptState* first = stateOf(scripted);
  ASSERT_NE(first, nullptr) << "the set-up gave it a state";

  int calls = 0;
  Element listener = Element::create(&dom->registry(), static_cast<TagId>(StringId{"box"}.value));
  const TypeId type = typeInfo<ScriptElementContext>().id;
  // The listener is connected while it still has no parent. Appending it below the scripted
  // element is what brings the first call.
  gui::detail::contextSink(listener, type).connect<&countProviders>(&calls);
  scripted.children().append(listener);
  EXPECT_EQ(calls, 1);

  auto again = Element::createScriptContext(scripted);
  ASSERT_TRUE(again.hasValue()) << again.error().message();
  EXPECT_EQ(&(*again)->value, gui::detail::contextValue<ScriptElementContext>(scripted));
  EXPECT_NE(stateOf(scripted), nullptr);
  // The old pointer serves as an address to compare with and is not followed after the
  // replacement.
  EXPECT_NE(stateOf(scripted), first);
  // The type is listed once, although the context was created twice.
  EXPECT_EQ(dom->registry().get<gui::detail::ContextSourceState>(scripted.entity()).types, std::vector<TypeId>{type});
  EXPECT_EQ(calls, 2) << "published again to the listener below";
}

TEST_F(ElementScriptContextTest, TheStateIsSealedAfterTheHooksRan) {
  std::vector<script::ScriptState*> hooked;
  ASSERT_TRUE(host().runner().registerActionHook<BindGuiScriptState>(
      [&](ActionContext*, const BindGuiScriptState& action) {
        hooked.push_back(action.scriptState);
        // The hook can still write to the fyrne table here. The same kind of write is refused once
        // the element is finished.
        EXPECT_EQ(script::test::evalChunk(action.scriptState->L(), "fyrne.fromHook = 'hook' return 'open'"), "open");
      }));
  startWindow();
  const Element scripted = Element::create(&dom->registry(), kScriptTag);
  // One entry means that the hook ran once, and it saw the very state that the element keeps.
  ASSERT_EQ(hooked, std::vector<script::ScriptState*>{stateOf(scripted)});

  const std::string refused = "attempt to modify a readonly table";
  using script::test::raises;
  // The chunks run one after another in the same state. New globals are allowed, while the shared
  // tables and the name fyrne cannot be changed. The last chunk repeats an earlier read to show
  // that the refused writes left the value alone.
  script::test::expectChunks(stateOf(scripted)->L(), {
                                                         {"mine = 3 return mine", "3"},
                                                         {"return fyrne.fromHook", "hook"},
                                                         {"return type(fyrne.storage)", "userdata"},
                                                         raises("fyrne.fromHook = 'script'", refused),
                                                         raises("fyrne.storage = nil", refused),
                                                         raises("_G.fyrne = nil", refused),
                                                         raises("string.upper = nil", refused),
                                                         {"return fyrne.fromHook", "hook"},
                                                     });
}

TEST_F(ElementScriptContextTest, AScriptElementWithoutAStateSaysWhy) {
  startWindow();
  Element doomed = Element::create(&dom->registry(), static_cast<TagId>(StringId{"box"}.value));
  const ElementType& type = GuiDb::instance().getElementType(kScriptTag);
  const ElementPrototype prototype{doomed, type};
  // The prototype is built while the entity is alive and the entity is destroyed afterwards, so
  // the set-up runs on an element that is no longer valid. The failure has to come out as one log
  // line.
  dom->registry().destroy(doomed.entity());
  script::test::capture().clear();
  type.setUp(prototype, gui::detail::kNullEntity);
  EXPECT_EQ(logLines("gui"), std::vector<std::string>{"error|Element is invalid!"});
  EXPECT_FALSE(Element::createScriptContext(Element{}).hasValue());
}

}  // namespace
}  // namespace fyrne::gui
