#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/detail/Dom.h"
#include "fyrne/script/ScriptModule.h"
#include "support/AppTestHost.h"
#include "support/TestRenderContext.h"

namespace qeth::app::testing {

// The application's runtime with the script module and a DOM that has the program's styles:
// documents of the resource archive are loaded into it and driven by ticks and DOM updates.
class UiDocumentTest : public AppRuntimeTest {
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
  }
  void TearDown() override {
    m_dom.reset();
    AppRuntimeTest::TearDown();
  }

  // Loads the document text with the archive's root as its base.
  void load(const std::string& text) {
    const fyrne::Result<fyrne::Nothing> loaded = fyrne::gui::loadDocument(
        fyrne::gui::Document(*m_dom), text, fyrne::Path("res:/"), system().context().resources);
    ASSERT_TRUE(loaded) << loaded.error().message();
  }
  // Lets the application's own start settle and takes the queued actions away, so that only
  // the test moves the status.
  void settleStart() {
    ASSERT_TRUE(host().tickUntil([&] {
      const auto status = storage().getField<&model::AppState::status>(m_root);
      return status && *status != AppStatus::kStartup && *status != AppStatus::kStartupDataImport &&
             *status != AppStatus::kStartupConnect;
    }));
    system().actionRunner().cancelQueue("app", true);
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
    for (int i = 0; i < 4; ++i) {
      m_dom->update();
      host().tick();
    }
  }
  fyrne::gui::Element byId(const std::string& id) { return fyrne::gui::Document(*m_dom).findById(id); }

  fyrne::EntityId m_root{0};
  fyrne::gui::testing::TestRenderContext m_gfx;
  std::unique_ptr<fyrne::gui::detail::Dom> m_dom;
};

}  // namespace qeth::app::testing
