#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/core/TextData.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "script/GuiScriptConversions.h"
#include <fyrne/gui/PropNames.h>
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppTestHost.h"
#include "support/TestRenderContext.h"

namespace qeth::app::testing {

// The main document of the program's resource archive, with its styles, in a DOM of the
// application's runtime, after the application's own start has settled; the status then moves
// only when the test moves it.
class AppDocumentTest : public AppRuntimeTest {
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
  fyrne::gui::Element byId(std::string_view id) { return fyrne::gui::Document(*m_dom).findById(id); }
  // The script state of the document's element tree, its modules found as the main document
  // finds them; null when the tree has none.
  std::shared_ptr<fyrne::script::ScriptState> documentScript() {
    const fyrne::gui::Element treeRoot = m_dom->root().children().front();
    const auto* context = fyrne::gui::detail::contextValue<fyrne::gui::ScriptElementContext>(treeRoot);
    if (context == nullptr || context->state == nullptr) {
      return nullptr;
    }
    context->state->setBasePath(fyrne::Path("res:/script"));
    return context->state;
  }
  // Makes the element the state's global `name`.
  static void setGlobal(fyrne::script::ScriptState& state, const char* name, const fyrne::gui::Element& element) {
    fyrne::gui::detail::makeElementRef(state.L(), element).push(state.L());
    lua_setglobal(state.L(), name);
  }
  static std::string text(const fyrne::gui::Element& element) {
    return element.getProp(fyrne::gui::detail::kProp<"text">).tryConvert<std::string>().value_or("");
  }

  fyrne::EntityId m_root{0};
  fyrne::gui::testing::TestRenderContext m_gfx;
  std::unique_ptr<fyrne::gui::detail::Dom> m_dom;
};

}  // namespace qeth::app::testing
