#include <fyrne/ActionContext.h>
#include <fyrne/StringId.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/gui/events/DocumentLoadEvent.h>
#include <fyrne/script/ScriptState.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "registry/ElementState.h"
#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "support/ElementTreeFixture.h"
#include "support/EventLog.h"
#include "support/FolderFileSystem.h"
#include "support/RecordFunction.h"
#include "support/ScriptFixture.h"

namespace fyrne::gui {
namespace {

using detail::kProp;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The fixture documents and scripts beside this file.
std::string dataFile(const std::string& name) {
  std::ifstream file(std::string(FYRNE_GUI_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// Script functions the tests give every script state before it is sealed.
int addElementType(lua_State* L) {
  lua_pushboolean(L, GuiDb::instance().addScriptElementType(luaL_checkstring(L, 1)).hasValue() ? 1 : 0);
  return 1;
}

enum class Mount { kFolder, kZip };

// A started System with the script module and the test module "gui", the test data mounted as
// "res" (a native folder or a ZIP made by `zip` from it) and a window's DOM. Every element
// made in the DOM is listened on for DocumentLoadEvent.
class DocumentLoadingTest : public script::test::ScriptTest, public ::testing::WithParamInterface<Mount> {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    db().bindModule<testing::GuiModuleTag>("gui", &testing::bindGuiTestModule);
    ASSERT_TRUE(host().runner().registerActionHook<actions::BindGuiScriptState>(
        [this](ActionContext*, const actions::BindGuiScriptState& action) {
          lua_State* L = action.scriptState->L();
          testing::setRecordFunction(L, &records);
          lua_pushcfunction(L, &addElementType);
          lua_setglobal(L, "addScriptElementType");
        }));
    if (GetParam() == Mount::kZip) {
      const std::string command =
          std::string("cd '") + FYRNE_GUI_TEST_DATA + "' && zip -qr '" + m_folder.native("res.zip").string() + "' .";
      ASSERT_EQ(std::system(command.c_str()), 0);
      m_files->mount(vfs::ZipFileSystem::create("res", vfs::NativeFileSystem::instance()->getFile(m_folder.path("res.zip"))));
    } else {
      m_files->mount(std::make_shared<vfs::test::FolderFileSystem>("res", FYRNE_GUI_TEST_DATA));
    }
    start();
    dom = std::make_unique<detail::Dom>(host().system().context());
    dom->registry().on_construct<detail::ElementState>().connect<&DocumentLoadingTest::listenForLoads>(*this);
  }

  void TearDown() override {
    dom.reset();
    ScriptTest::TearDown();
  }

  void listenForLoads(detail::GuiRegistry& registry, detail::GuiEntity entity) {
    loads.listen<events::DocumentLoadEvent>(Element{&registry, entity});
  }

  Document document() const { return Document(*dom); }
  Element content() const { return dom->root().children().front(); }

  // Loads the data file as the application loads a document of the root folder.
  Result<Nothing> load(const std::string& name) {
    return loadDocument(document(), dataFile(name), Path("res:/"), host().system().context().resources);
  }

  static std::string messageOf(const Result<Nothing>& result) {
    return result ? std::string() : std::string(result.error().message());
  }

  std::unique_ptr<detail::Dom> dom;
  std::vector<std::string> records;
  testing::EventLog loads;
};

TEST_P(DocumentLoadingTest, TheFileScriptRunsFirstAndRegistersATagOfTheTree) {
  ASSERT_EQ(messageOf(load("app.fgui")), "");
  EXPECT_EQ(records, (std::vector<std::string>{"file with helper", "inline"}))
      << "the file script, resolved against res:/ and requiring beside itself, then the inline source with its '<'";
  const Element tree = content();
  EXPECT_EQ(tree.tag(), "script");
  EXPECT_EQ(dom->root().children().size(), 1);
  EXPECT_EQ(tree.getProp(kProp<"title">).tryConvert<std::string>(), "app") << "the ElementTree's attributes";
  const Element card = document().findById("first");
  EXPECT_EQ(card.tag(), "card");
  EXPECT_EQ(card.parent(), tree);
  EXPECT_EQ(document().findById("greeting").getProp(kProp<"text">).tryConvert<std::string>(), "Hello");
  EXPECT_EQ(card.getProp(kProp<"fillColor">).tryConvert<std::string>(), "#ff8000") << "style and global applied";
  EXPECT_EQ(loads.take(), std::vector<std::string>{"DocumentLoadEvent " + tree.id()}) << "once, to the tree root";
  const auto* context = gui::detail::contextValue<ScriptElementContext>(tree);
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(context->state->basePaths().empty()) << "the search folders are cleared after the runs";
}

TEST_P(DocumentLoadingTest, AFailingScriptLeavesThePreviousContent) {
  ASSERT_EQ(messageOf(load("plain.fgui")), "");
  const Element plain = content();
  EXPECT_EQ(plain.tag(), "element") << "no script: a plain tree root";
  EXPECT_EQ(plain.children().front().id(), "plain");
  EXPECT_EQ(loads.take().size(), 1u);

  const std::string bad = messageOf(load("bad.fgui"));
  EXPECT_THAT(bad, StartsWith("Failed to create element tree: Failed to run script \"res:/script/bad.luau\": "
                              "Script error: res:/script/bad.luau:2: broken on purpose"));
  EXPECT_EQ(records, std::vector<std::string>{"bad ran"});

  EXPECT_EQ(messageOf(load("missing.fgui")),
            "Failed to create element tree: Failed to load script source from \"res:/nope.luau\": "
            "File \"res:/nope.luau\" not found");

  records.clear();
  const std::string inlineError = messageOf(load("inline.fgui"));
  EXPECT_THAT(inlineError, StartsWith("Failed to create element tree: Failed to run inline script: Script error: inline:4: stop"))
      << "A and B run as one chunk, B's lines counted from A's first";
  EXPECT_EQ(records, (std::vector<std::string>{"A", "B"}));

  EXPECT_THAT(messageOf(load("broken.fgui")),
              "Failed to create element tree: Unknown element: \"<frobnicate>\", line 10");
  EXPECT_EQ(dom->root().children().size(), 1);
  EXPECT_EQ(content(), plain) << "every failure left the previous content";
  EXPECT_TRUE(loads.take().empty());
  EXPECT_EQ(dom->registry().ctx().get<detail::GlobalTable>().get(GlobalRef{detail::textId("brokenGlobal")}).tryConvert<std::string>(),
            "kept");
  EXPECT_EQ(document().getStyle("brokenStyle").getProp(kProp<"title">).tryConvert<std::string>(), "kept");
}

TEST_P(DocumentLoadingTest, ADocumentWithoutContentEmptiesTheWindow) {
  ASSERT_EQ(messageOf(load("plain.fgui")), "");
  loads.take();
  ASSERT_EQ(messageOf(load("empty.fgui")), "");
  EXPECT_EQ(dom->root().children().size(), 0);
  EXPECT_TRUE(loads.take().empty()) << "no tree root, no event";
}

TEST_P(DocumentLoadingTest, ScriptPathsAreCheckedAndResolved) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"<GuiDocument>\n<Script path=\"res:/script/../../x\"/></GuiDocument>",
       "Failed to create element tree: Invalid path attribute on script root: \"res:/script/../../x\", line 2"},
      {"<GuiDocument><Script path=\"res:/script/helper.luau\"/><ElementTree/></GuiDocument>", ""},
      {"<GuiDocument><Script path=\"./script/../script/helper.luau\"/><ElementTree/></GuiDocument>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(messageOf(loadDocument(document(), c.text, Path("res:/"), host().system().context().resources)), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, DocumentLoadingTest, ::testing::Values(Mount::kFolder, Mount::kZip),
                         [](const ::testing::TestParamInfo<Mount>& mount) {
                           return mount.param == Mount::kFolder ? "Folder" : "Zip";
                         });

}  // namespace
}  // namespace fyrne::gui
