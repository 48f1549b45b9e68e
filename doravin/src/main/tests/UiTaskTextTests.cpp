// What a task row writes for a task in each of its states: the label, the bar's fill, the sizes,
// the rate, and the texts of a task error (see ScriptElementsTest.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/net/HttpErrorCodes.h"
#include "support/ScriptElementsTest.h"

namespace qeth::app {
namespace {

constexpr const char* kTaskTextScript = R"(
TaskText = require("views/tasks/TaskText")
Phase = App.ProductTaskPhase
Stage = App.ProductTaskStage
-- A task record with the fields given; sizes are byte counts.
function task(fields)
  local t = App.Model.ProductTask()
  for name, value in pairs(fields) do
    if type(value) == "number" and (name:find("Size$") or name == "downloadBps") then
      t[name] = ByteSize(value)
    else
      t[name] = value
    end
  end
  return t
end
plan = App.Model.ProductInstallData()
plan.totalDownloadSize = ByteSize(6000000)
plan.totalExtractedSize = ByteSize(8000000)
-- "label|fill|sizes|rate" of a task.
function row(t)
  return table.concat({TaskText.label(t), string.format("%g", TaskText.fraction(t, plan)), TaskText.sizes(t, plan),
    TaskText.rate(t)}, "|")
end
function problem(issues, path, details)
  local e = App.Model.ProductTaskError()
  e.issues = issues
  if path ~= nil then
    e.relatedPath = Path(path)
  end
  if details ~= nil then
    e.requestErrorDetails = details
  end
  return e
end
)";

class UiTaskTextTest : public testing::ScriptElementsTest {
protected:
  UiTaskTextTest() : ScriptElementsTest(kTaskTextScript, "ui-task-text-") {}
};

TEST_F(UiTaskTextTest, TheRowFollowsThePhaseStageAndProgress) {
  struct Case {
    std::string task;
    std::string shown;
  };
  const std::vector<Case> cases = {
      // The bar fills by the ratio of the two sizes the row shows, whatever the progress fields say.
      // Downloading: downloaded of the download's total, the rate while above 0.
      {"phase = Phase.kActive, downloadProgress = 0.25, downloadedSize = 1500000, downloadBps = 1536000",
       "Downloading|0.25|1.5 MB / 6 MB|1.5 MB/s"},
      {"phase = Phase.kActive, downloadProgress = 0.5, downloadedSize = 3000000, downloadBps = 12345678",
       "Downloading|0.5|3 MB / 6 MB|12 MB/s"},
      {"phase = Phase.kActive, downloadProgress = 0.9, downloadedSize = 600000", "Downloading|0.1|600 kB / 6 MB|"},
      // Extracting: extracted of the extracted total.
      {"phase = Phase.kActive, downloadProgress = 1, extractionProgress = 0.5, extractedSize = 3000000",
       "Extracting|0.375|3 MB / 8 MB|"},
      // The clean-up after the extraction: both sizes equal, the bar full.
      {"phase = Phase.kActive, stage = Stage.kCleanup, downloadProgress = 1, extractionProgress = 1, "
       "cleanupProgress = 0.4, extractedSize = 8000000",
       "Finishing|1|8 MB / 8 MB|"},
      // Other phases by their names; a paused task's last rate is not shown.
      {"phase = Phase.kSuspended, downloadProgress = 0.5, downloadedSize = 3000000, downloadBps = 2000000",
       "Paused|0.5|3 MB / 6 MB|"},
      {"phase = Phase.kPending", "Pending|0|0 B / 6 MB|"},
      {"phase = Phase.kError, downloadProgress = 1, extractionProgress = 0.5, extractedSize = 2000000",
       "Error|0.25|2 MB / 8 MB|"},
      {"phase = Phase.kComplete, stage = Stage.kCleanup, downloadProgress = 1, extractionProgress = 1, "
       "cleanupProgress = 1, extractedSize = 8000000",
       "Complete|1|8 MB / 8 MB|"},
      // A finished task keeps what it extracted when the plan is another version's (an update
      // being prepared).
      {"phase = Phase.kComplete, stage = Stage.kCleanup, downloadProgress = 1, extractionProgress = 1, "
       "cleanupProgress = 1, extractedSize = 706000",
       "Complete|1|706 kB / 706 kB|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval("row(task({" + c.task + "}))"), c.shown) << c.task;
  }
  EXPECT_EQ(eval("TaskText.sizes(task({}), nil)"), "") << "no sizes without the install plan";
  EXPECT_EQ(eval("string.format('%g', TaskText.fraction(task({downloadProgress = 1, extractionProgress = 0.5}), nil))"),
            "0.75")
      << "without the install plan the bar is the mean of both phases";
  EXPECT_EQ(eval("string.format('%g', TaskText.fraction(task({downloadProgress = 1, extractionProgress = 1}), "
                 "App.Model.ProductInstallData()))"),
            "1")
      << "a package of nothing fills the bar by its progress";
}

// The row's lines, one an issue, and the short form the product's card shows: the first issue's
// line, a download's cause standing alone.
TEST_F(UiTaskTextTest, AnErrorReadsAsItsIssues) {
  ASSERT_EQ(run("t = task({installPath = Path('/content/Tape Organ')})"), "nil");
  struct Case {
    std::string error;
    std::string text;
    std::string card;
    bool conflict;
  };
  const std::vector<Case> cases = {
      {"{App.ProductTaskIssue.kDownloadFailed}", "The download failed", "The download failed", false},
      {"{App.ProductTaskIssue.kDownloadFailed}, nil, \"Couldn't connect to server / r=false\"",
       "The download failed: cannot reach the download server. Check the connection and retry",
       "Cannot reach the download server. Check the connection and retry", false},
      {"{App.ProductTaskIssue.kDestinationFileConflict}, '/content/Tape Organ/Read Me.txt'",
       "A different file exists already: /content/Tape Organ/Read Me.txt",
       "A different file exists already: /content/Tape Organ/Read Me.txt", true},
      // Issues that task creation meets too read as the product dialogs write them.
      {"{App.ProductTaskIssue.kInsufficientTempSpace, App.ProductTaskIssue.kDownloadFailed}",
       "Insufficient space for temporary files\nThe download failed", "Insufficient space for temporary files", false},
      {"{App.ProductTaskIssue.kDestinationPathExistsAndNotWritable}",
       "The destination folder /content/Tape Organ cannot be written to",
       "The destination folder /content/Tape Organ cannot be written to", false},
      {"{}", "The task failed in /content/Tape Organ", "The task failed in /content/Tape Organ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eval("TaskText.error(problem(" + c.error + "), t)"), c.text) << c.error;
    EXPECT_EQ(eval("TaskText.cause(problem(" + c.error + "), t)"), c.card) << c.error;
    EXPECT_EQ(eval("TaskText.isConflict(problem(" + c.error + "))"), c.conflict ? "true" : "false") << c.error;
  }
}

// A failed download says its cause, and "Retry later" only where the same request may succeed
// later.
TEST_F(UiTaskTextTest, ADownloadsCauseOffersRetryLaterOnlyWhereItCanHelp) {
  struct Case {
    int status;           // of the failed request's answer; 0: none came
    std::string details;  // the task error's request details
    std::string cause;
  };
  const std::vector<Case> cases = {
      {503, "HTTP 503", "the server answered HTTP 503. Retry later"},
      {429, "HTTP 429", "the server answered HTTP 429. Retry later"},
      {404, "HTTP 404", "the server answered HTTP 404"},
      {403, "HTTP 403", "the server answered HTTP 403"},
      {200, "The download passed the size limit of 2048 bytes / r=false b=0 t=2048-4096 d=4096 tm=0.1s c=0",
       "the server sent more than the package's 2048 bytes"},
      {0, "Couldn't connect to server / r=false", "cannot reach the download server. Check the connection and retry"},
      // The server closed the connection: after part of the archive, which the next attempt
      // resumes; before any of it; before any answer.
      {0, std::string(fyrne::net::kPartialData.text), "the server closed the connection. Retry resumes the download"},
      {200, "Transferred a partial file / r=false", "the server closed the connection. Retry"},
      {0, "Server returned nothing (no headers, no data) / r=false",
       "the server closed the connection without answering. Retry later"},
      {206, "Timeout was reached (Operation too slow. Less than 30 bytes/sec transferred the last 15 seconds) / r=true",
       "the server stopped answering. Retry later"},
      {0, "Something odd / r=false", "Something odd"},
  };
  for (const Case& c : cases) {
    // The two fields the cause is read from, as the task error's record has them.
    const std::string code = "return TaskText.downloadCause({relatedStatusCode = " + std::to_string(c.status) +
                             ", requestErrorDetails = [[" + c.details + "]]})";
    EXPECT_EQ(run(code), c.cause) << c.details;
  }
}

}  // namespace
}  // namespace qeth::app
