// The process-wide limit of script-defined element types as `gui.bindElement` meets it. The GUI
// database lives as long as the process, so this test has a program of its own.
#include <gtest/gtest.h>

#include <string>

#include "fyrne/gui/PropNames.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

class GuiScriptTagLimitTest : public testing::ScriptedDocumentTest {};

TEST_F(GuiScriptTagLimitTest, TheBindAfter4096NamesIsRefusedAndKnownNamesStillBind) {
  load("<GuiDocument><Script>f = function() end</Script><ElementTree/></GuiDocument>");
  EXPECT_EQ(eval("for i = 1, 4096 do gui.bindElement('type' .. i, f) end return 'bound'"), "bound");
  EXPECT_EQ(eval("gui.bindElement('oneMore', f)"),
            "error: cases:2: Failed to bind script defined element \"oneMore\": Maximum number of script-defined "
            "elements exceeded");
  // The create function is stored before the registration fails; known names still bind.
  EXPECT_EQ(eval("return type(_ELEMENTS[" + std::to_string(detail::textId("oneMore")) + "])"), "function");
  EXPECT_EQ(eval("return gui.bindElement('type7', f).tag"), "type7");
  EXPECT_EQ(eval("return gui.bindElement('svg', f).tag"), "svg") << "built-in tags are no script tags";
}

}  // namespace
}  // namespace fyrne::gui
