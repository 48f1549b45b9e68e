// The user interface's script modules that need no window, run from the program's own resource
// archive: the version and save texts of the status bar, file addresses, and the runner that
// lets one flow run at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "fyrne/Path.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppScriptStateTest.h"
#include "support/ChunkCases.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::script::test::evalChunk;
using testing::LogCapture;
using testing::LogLine;

class UiScriptModulesTest : public testing::AppScriptStateTest {
protected:
  void SetUp() override {
    AppScriptStateTest::SetUp();
    // As the main document's script finds its modules.
    m_state->setBasePath(fyrne::Path("res:/script"));
  }

  std::string eval(const std::string& code) { return evalChunk(m_state->L(), code); }
};

TEST_F(UiScriptModulesTest, TheVersionTextFollowsTheBuildsMarks) {
  struct Case {
    const char* marks;  // Lua fields that differ from this build's record
    const char* expected;
  };
  const Case cases[] = {
      {"", "Doravin 2.0.2 Build 92"},
      {"buildNumber = 0", "Doravin 2.0.2"},
      {"isDeveloperVersion = true", "Doravin 2.0.2 DEVELOPER Build 92"},
      {"isDebugVersion = true", "Doravin 2.0.2 \"Morvessa\" / PROD92W-2-2 DEBUG Build 92"},
      {"isBetaVersion = true", "Doravin 2.0.2 \"Morvessa\" / PROD92W-2-2 BETA Build 92 / 2026-06-01 13-23 - PROD"},
      {"isBetaVersion = true, isDeveloperVersion = true, isDebugVersion = true, buildNumber = 0, buildTime = ''",
       "Doravin 2.0.2 \"Morvessa\" / PROD92W-2-2 DEVELOPER DEBUG BETA - PROD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marks);
    // The record's fields, copied into a table that takes the marks.
    const std::string code = std::string("local data = App.Model.AppData() local build = {") + c.marks +
                             "} local record = setmetatable(build, {__index = function(_, k) return data[k] end}) "
                             "return require('util/version').text(record)";
    EXPECT_EQ(eval(code), c.expected);
  }
  // The running build's own record on the data root.
  EXPECT_EQ(eval("local root = fyrne.storage:assure(Core.Model.SingletonTag) "
                 "return require('util/version').text(fyrne.storage:get(root, App.Model.AppData))"),
            "Doravin 2.0.2 Build 92");
  EXPECT_EQ(eval("return tostring(require('util/version').isMarked(App.Model.AppData()))"), "false");
}

TEST_F(UiScriptModulesTest, TheSaveTimeIsShownInLocalTime) {
  // Three hours east of UTC, without daylight saving: 2026-12-17 14:05:30 UTC is 17:05 there.
  const char* const zone = std::getenv("TZ");
  const std::string saved = zone != nullptr ? zone : "";
  setenv("TZ", "XYZ-3", 1);
  tzset();
  const std::string shown = eval("return require('util/version').savedText(1797516330.75)");
  const std::string none = eval("return require('util/version').savedText(nil)");
  if (zone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(shown, "Saved 2026-12-17 17:05");
  EXPECT_EQ(none, "");
}

TEST_F(UiScriptModulesTest, FileAddressesEncodeEveryByteButTheUnreservedOnes) {
  fyrne::script::test::expectChunks(m_state->L(), {
      {"return require('util/fileUrl').of('/home/me/.local/share/Brenthaval/Doravin/logs')",
       "file:///home/me/.local/share/Brenthaval/Doravin/logs"},
      {"return require('util/fileUrl').of('/tmp/a b/50%/x#y?z&w')", "file:///tmp/a%20b/50%25/x%23y%3Fz%26w"},
      {"return require('util/fileUrl').of('/tmp/caf\\u{e9}/~_-.')", "file:///tmp/caf%C3%A9/~_-."},
  });
}

TEST_F(UiScriptModulesTest, OneFlowRunsAtATime) {
  LogCapture log;
  ASSERT_EQ(eval("flows = require('util/flowRunner') runner = flows.newRunner() "
                 "local started = {} "
                 "local function note(name, ok) started[#started + 1] = name .. '=' .. tostring(ok) end "
                 "note('Download', runner:start('Download', function(done) finishDownload = done end)) "
                 "note('Locate', runner:start('Locate', function(done) done() end)) "
                 "finishDownload() "
                 "note('Locate', runner:start('Locate', function(done) done() end)) "
                 // A flow that fails has ended.
                 "note('Broken', runner:start('Broken', function() error('boom') end)) "
                 "note('Logout', runner:start('Logout', function(done) finishLogout = done end)) "
                 // The done of a flow that ended ends no later flow.
                 "finishDownload() "
                 "note('Locate', runner:start('Locate', function(done) done() end)) "
                 "return table.concat(started, ' ')"),
            "Download=true Locate=false Locate=true Broken=true Logout=true Locate=false");
  const std::vector<LogLine> lines = log.linesOf("script.app");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (LogLine{"script.app", fyrne::LogLevel::kWarning,
                               "Locate not started: another operation is in progress"}));
  EXPECT_EQ(lines[1].level, fyrne::LogLevel::kError);
  EXPECT_TRUE(lines[1].text.starts_with("Broken failed: ")) << lines[1].text;
  EXPECT_NE(lines[1].text.find("boom"), std::string::npos) << lines[1].text;
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_EQ(eval("finishLogout() return tostring(runner:isRunning())"), "false");
}

}  // namespace
}  // namespace qeth::app
