#pragma once

#include <fyrne/gui/Document.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "script/GuiScriptConversions.h"
#include "script/RunScriptChunk.h"
#include "support/AnimationFrame.h"
#include "support/ElementTreeFixture.h"
#include "support/RecordFunction.h"
#include "support/ScriptFixture.h"
#include "support/TestRenderContext.h"

namespace fyrne::gui::testing {

// A started System with the script module and the test module "gui", and a DOM drawn into a
// TestRenderContext whose frames the tests step. Every document state gets `record`, which
// appends to `records`. `load` reads a document; `eval` runs snippets in its state.
class ScriptedDocumentTest : public script::test::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    db().bindModule<GuiModuleTag>("gui", &bindGuiTestModule);
    gui::detail::registerScriptConverters();
    ASSERT_TRUE(host().runner().registerActionHook<actions::BindGuiScriptState>(
        [this](ActionContext*, const actions::BindGuiScriptState& action) {
          setRecordFunction(action.scriptState->L(), &records);
        }));
    beforeStart();
    start();
    dom = std::make_unique<gui::detail::Dom>(host().system().context(), &gfx);
  }
  void TearDown() override {
    dom.reset();
    ScriptTest::TearDown();
  }

  // Registrations and mounts a test needs before the System starts.
  virtual void beforeStart() {}

  // Loads the document; its tree root is the body's first child and holds the script state.
  void load(const std::string& text) {
    Result<Nothing> loaded = loadDocument(Document(*dom), text, Path("res:/"), host().system().context().resources);
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
    treeRoot = dom->root().children().front();
    context = gui::detail::contextValue<ScriptElementContext>(treeRoot);
    ASSERT_NE(context, nullptr);
  }
  Element find(const char* id) { return Document(*dom).findById(id); }
  // Loads the document and exposes its elements of these ids as globals of the same names.
  void loadExposing(const std::string& text, std::initializer_list<const char*> ids) {
    load(text);
    for (const char* id : ids) {
      expose(id, find(id));
    }
  }
  // Sets the global `name` of the document's state to a GuiElement object of the element.
  void expose(const char* name, const Element& element, const ScriptElementContext* in = nullptr) {
    lua_State* L = (in != nullptr ? in : context)->state->L();
    gui::detail::makeElementRef(L, element).push(L);
    lua_setglobal(L, name);
  }

  // Runs the body (on the chunk's line 2) under pcall in the document's state: the text form of
  // its value, or "error: " and the message.
  std::string eval(const std::string& body, const ScriptElementContext* in = nullptr) {
    records.clear();
    const std::string code = "local ok, r = pcall(function()\n" + body +
                             "\nend) record(ok and tostring(r) or ('error: ' .. tostring(r)))";
    Result<Nothing> ran = gui::detail::runScriptChunk(in != nullptr ? *in : *context, code, "cases");
    if (!ran) {
      return "chunk failed: " + std::string(ran.error().message());
    }
    return records.empty() ? "no record" : records.back();
  }

  struct ScriptCase {
    std::string body;
    std::string expected;
  };
  void expectCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
      SCOPED_TRACE(c.body);
      EXPECT_EQ(eval(c.body), c.expected);
    }
  }

  void step(float seconds) { stepFrame(*dom, seconds); }

  // The texts of the error lines logged on "script" since the last call.
  std::vector<std::string> scriptErrors() {
    std::vector<std::string> lines;
    for (const std::string& line : logLines("script")) {
      if (line.starts_with("error|")) {
        lines.push_back(line.substr(6));
      }
    }
    script::test::capture().clear();
    return lines;
  }

  TestRenderContext gfx;
  std::unique_ptr<gui::detail::Dom> dom;
  std::vector<std::string> records;
  Element treeRoot;
  const ScriptElementContext* context = nullptr;
};

}  // namespace fyrne::gui::testing
