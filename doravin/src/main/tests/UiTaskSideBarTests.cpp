// The task side bar as a user meets it: it opens when a download starts and closes when the last
// task is cleared; each row shows what its task does and offers the buttons of its phase; pausing
// stops the transfer and resuming continues it with a Range request; cancelling leaves nothing
// behind; a file in the way asks the user; closing the window mid-download is resumed at the next
// start. Downloads come from nginx's throttled location, so that they last a few seconds.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "fyrne/ByteSize.h"
#include "support/TasksEndToEndTest.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;
using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

class UiTaskSideBarTest : public TasksEndToEndTest {
protected:
  float sideBarBorder() { return ProgramDriver::prop<float>(sideBar(), kProp<"borderWidthLeft">).value_or(-1); }
  // The large archive's size as the rows write sizes.
  std::string largeTotal() {
    return fyrne::ByteSize(fs::file_size(m_nginx.servedFile(kLargeArchive))).toString(fyrne::ByteSize::DisplayUnit::kAutoDecimal, 3);
  }
  // Waits until the row shows the task downloading with a rate.
  bool waitForDownloading(long long variantId) {
    return driver().waitUntil("the row of " + std::to_string(variantId) + " downloading with a rate", [&] {
      return rowText(variantId, "taskLabel") == "Downloading" && !rowText(variantId, "taskRate").empty();
    });
  }
};

TEST_F(UiTaskSideBarTest, ASlowDownloadShowsItsProgressPausesResumesWithARangeAndIsCleared) {
  constexpr long long id = 503;  // "Tape Organ"
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({id}));
  EXPECT_EQ(sideBarWidth(), 0.0f);
  EXPECT_EQ(sideBarBorder(), 0.0f);
  const fyrne::EntityId entity = product(id);

  request(id, Events::DownloadProductEvent{});
  // The side bar slides open: widths between the two ends show on the way.
  bool slid = false;
  ASSERT_TRUE(driver().waitUntil("the side bar open", [&] {
    const float width = sideBarWidth();
    slid = slid || (width > 0.0f && width < 240.0f);
    return width == 240.0f;
  }));
  EXPECT_TRUE(slid);
  EXPECT_EQ(sideBarBorder(), 1.0f);
  ASSERT_TRUE(waitForDownloading(id));
  EXPECT_EQ(rowText(id, "taskName"), "Tape Organ - Standard");
  const std::string sizes = rowText(id, "taskSizes");
  EXPECT_NE(sizes.find(" / " + largeTotal()), std::string::npos) << sizes;
  EXPECT_TRUE(rowText(id, "taskRate").ends_with("/s")) << rowText(id, "taskRate");
  EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"pause", "cancel"}));

  // The bar's fill grows while the archive comes in.
  driver().screenshot("downloading");
  const int before = barPixels(id);
  ASSERT_TRUE(driver().waitUntil("the bar grown", [&] { return barPixels(id) > before + 3; }));
  driver().screenshot("bar-grown");

  // Paused: no rate, and the transfer stops for good.
  clickRowButton(id, "pause");
  ASSERT_TRUE(waitForLabel(id, "Paused"));
  EXPECT_FALSE(rowPart(id, "taskRate").isValid());
  EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"resume", "cancel"}));
  ASSERT_TRUE(waitForNoDownload());
  ASSERT_TRUE(driver().waitUntil("the stopped transfer in the access log", [&] { return slowRequests().size() == 1; }));
  const fs::path partial = partialArchive(id);
  ASSERT_FALSE(partial.empty());
  const auto partialSize = fs::file_size(partial);
  EXPECT_GT(partialSize, 0U);
  EXPECT_LT(partialSize, fs::file_size(m_nginx.servedFile(kLargeArchive)));
  driver().frames(60);
  EXPECT_EQ(slowRequests().size(), 1U) << "no request while paused";
  EXPECT_EQ(fs::file_size(partial), partialSize);
  EXPECT_EQ(rowText(id, "taskLabel"), "Paused");
  driver().screenshot("paused");

  // Resumed from where the partial archive ends.
  clickRowButton(id, "resume");
  ASSERT_TRUE(waitForDownloading(id));
  ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
  EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"open"}));
  EXPECT_FALSE(rowPart(id, "taskRate").isValid());
  driver().screenshot("complete");
  const std::vector<std::string> requests = slowRequests();
  ASSERT_EQ(requests.size(), 2U) << ::testing::PrintToString(requests);
  EXPECT_NE(requests.back().find("\"bytes=" + std::to_string(partialSize) + "-\""), std::string::npos) << requests.back();

  // "open" shows the product's folder; "Clear completed" removes the row and closes the side bar.
  clickRowButton(id, "open");
  EXPECT_TRUE(waitForOpened(installPathOf(entity)));
  driver().click(driver().byId("clearCompletedTasks"));
  ASSERT_TRUE(driver().waitUntil("the row gone", [&] { return !row(id).isValid(); }));
  slid = false;
  ASSERT_TRUE(driver().waitUntil("the side bar closed", [&] {
    const float width = sideBarWidth();
    // The border stays while the side bar closes.
    slid = slid || (width > 0.0f && width < 240.0f && sideBarBorder() == 1.0f);
    return width == 0.0f && sideBarBorder() == 0.0f;
  }));
  EXPECT_TRUE(slid);
  EXPECT_TRUE(has<app::model::ProductInstalledTag>(entity));
  driver().screenshot("cleared");
}

TEST_F(UiTaskSideBarTest, CancelLeavesNothingBehindAndPauseAllResumeAllActOnEveryTask) {
  constexpr long long first = 503;
  constexpr long long second = 504;
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({first, second}));
  request(first, Events::DownloadProductEvent{});
  // One flow at a time: the second request waits until the first made its task.
  ASSERT_TRUE(driver().waitUntil("the first task's row", [&] { return row(first).isValid(); }));
  request(second, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForDownloading(first));
  ASSERT_TRUE(waitForDownloading(second));

  driver().click(driver().byId("pauseAllTasks"));
  ASSERT_TRUE(waitForLabel(first, "Paused"));
  ASSERT_TRUE(waitForLabel(second, "Paused"));
  ASSERT_TRUE(waitForNoDownload());
  driver().screenshot("paused-all");
  driver().click(driver().byId("resumeAllTasks"));
  ASSERT_TRUE(waitForDownloading(first));
  ASSERT_TRUE(waitForDownloading(second));
  driver().screenshot("resumed-all");

  // Cancelled mid-download: the row goes, and with it the partial archive and the product's folder.
  const fyrne::EntityId entity = product(first);
  const fs::path folder = installPathOf(entity);
  ASSERT_FALSE(folder.empty());
  const fs::path partial = partialArchive(first);
  ASSERT_FALSE(partial.empty());
  clickRowButton(first, "cancel");
  ASSERT_TRUE(driver().waitUntil("the cancelled task's row gone", [&] { return !row(first).isValid(); }));
  ASSERT_TRUE(driver().waitUntil("the task's records gone", [&] {
    return !has<app::model::ProductTask>(entity) && !has<app::model::LocalProductVariant>(entity);
  }));
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_TRUE(partialArchive(first).empty());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(row(second).isValid()) << "the other task stays";
  ASSERT_NO_FATAL_FAILURE(showCard(first));
  ASSERT_TRUE(waitForDownloadOffered(first));
  driver().screenshot("cancelled");
}

// An update meets a file the user changed: the dialog names it, and dismissed it asks again at the
// product card's Retry; "Skip" records the decision for that file and keeps the user's text; on a
// second product "Apply to all" with "Overwrite" sets the task's own policy instead, and the file
// is replaced.
TEST_F(UiTaskSideBarTest, AFileInTheWayIsSkippedForItselfOrOverwrittenForAll) {
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  constexpr long long skipped = 503;
  constexpr long long overwritten = 504;
  std::map<long long, fs::path> changed;
  for (const long long id : {skipped, overwritten}) {
    request(id, Events::DownloadProductEvent{});
    ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
    changed[id] = fs::path(installPathOf(product(id))) / "Read Me.txt";
    std::ofstream(changed[id], std::ios::trunc) << "my notes";
  }
  driver().click(driver().byId("clearCompletedTasks"));
  ASSERT_TRUE(driver().waitUntil("the side bar closed", [&] { return sideBarWidth() == 0.0f; }));

  const auto conflictFor = [&](long long id) {
    ASSERT_NO_FATAL_FAILURE(offerSecondVersion(id));
    // The update's dialog offers to overwrite; the user keeps "Always ask".
    request(id, Events::UpdateProductEvent{});
    ASSERT_TRUE(waitForElement("downloadDialog"));
    const Element download = driver().byId("downloadDialog");
    driver().click(inside(download, "existingFilesChoice"));
    ASSERT_TRUE(waitForElement("comboBoxList"));
    driver().click(inside(driver().byId("comboBoxList"), "kStop"));
    ASSERT_TRUE(driver().waitUntil("\"Always ask\" chosen", [&] {
      return textsOf(inside(download, "existingFilesChoice")) == "Always ask";
    })) << textsOf(inside(download, "existingFilesChoice"));
    // The dialog checks the choice again before it lets the update go.
    ASSERT_TRUE(driver().waitUntil("the update confirmable", [&] { return !disabled(inside(download, "popupConfirm")); }));
    driver().frames(2);
    driver().click(inside(download, "popupConfirm"));
    ASSERT_TRUE(waitForGone("downloadDialog"));
    ASSERT_TRUE(waitForElement("taskConflictDialog"));
    ASSERT_TRUE(waitForLabel(id, "Error"));
    const Element dialog = driver().byId("taskConflictDialog");
    EXPECT_EQ(ProgramDriver::text(inside(dialog, "conflictPath")), changed[id].string());
    EXPECT_NE(rowText(id, "taskError").find(changed[id].string()), std::string::npos) << rowText(id, "taskError");
    EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"retry", "cancel"}));
  };
  const auto policyOf = [&](long long id) { return task(id).value_or(app::model::ProductTask{}).existingFilesPolicy; };

  ASSERT_NO_FATAL_FAILURE(conflictFor(skipped));
  driver().screenshot("conflict");
  // Dismissed unanswered, the same file asks again when the product's card retries the task.
  driver().click(driver().byText("Cancel", driver().byId("taskConflictDialog")));
  ASSERT_TRUE(waitForGone("taskConflictDialog"));
  ASSERT_NO_FATAL_FAILURE(showCard(skipped));
  const Element card = driver().byId(cardId(skipped));
  EXPECT_EQ(ProgramDriver::text(inside(card, "productProblem")),
            "A different file exists already: " + changed[skipped].string());
  clickInView(inside(card, "productRetryButton"));
  ASSERT_TRUE(waitForElement("taskConflictDialog"));
  driver().click(inside(driver().byId("taskConflictDialog"), "skipButton"));
  ASSERT_TRUE(waitForGone("taskConflictDialog"));
  ASSERT_TRUE(waitForLabel(skipped, "Complete", std::chrono::seconds(60)));
  EXPECT_EQ(readText(changed[skipped]), "my notes");
  EXPECT_EQ(readText(changed[skipped].parent_path() / "Sounds" / "two.wav"), "two") << "the update went on";
  const auto decisions = driver().component<app::model::FileConflictResolutionData>(product(skipped));
  ASSERT_TRUE(decisions);
  ASSERT_EQ(decisions->perFilePolicy.size(), 1U);
  EXPECT_EQ(decisions->perFilePolicy.begin()->key, changed[skipped].string());
  EXPECT_EQ(decisions->perFilePolicy.begin()->value, app::ExistingFilesPolicy::kSkip);
  EXPECT_EQ(policyOf(skipped), app::ExistingFilesPolicy::kStop);

  ASSERT_NO_FATAL_FAILURE(conflictFor(overwritten));
  const Element dialog = driver().byId("taskConflictDialog");
  driver().click(inside(dialog, "applyToAll"));
  ASSERT_TRUE(driver().waitUntil("\"Apply to all\" ticked", [&] {
    return ProgramDriver::prop<bool>(inside(dialog, "applyToAll"), kProp<"value">) == true;
  }));
  driver().screenshot("apply-to-all");
  driver().click(inside(dialog, "popupConfirm"));
  ASSERT_TRUE(waitForGone("taskConflictDialog"));
  ASSERT_TRUE(waitForLabel(overwritten, "Complete", std::chrono::seconds(60)));
  EXPECT_EQ(policyOf(overwritten), app::ExistingFilesPolicy::kOverwrite);
  EXPECT_FALSE(has<app::model::FileConflictResolutionData>(product(overwritten)));
  EXPECT_EQ(readText(changed[overwritten]), "hello again");
  driver().screenshot("overwritten");
}

// Closing the window mid-download ends the program well; the next start with the same home shows
// the task and continues the partial archive with a Range request.
TEST_F(UiTaskSideBarTest, ClosingTheWindowMidDownloadEndsWellAndTheNextStartResumes) {
  constexpr long long id = 503;
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({id}));
  request(id, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForDownloading(id));
  ASSERT_TRUE(driver().waitUntil("a megabyte downloaded", [&] {
    const auto current = task(id);
    return current && current->downloadedSize.value > 1000 * 1000;
  }));

  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  ASSERT_TRUE(SDL_PushEvent(&quit));
  ASSERT_TRUE(driver().waitUntil("the loop ended", [&] { return driver().endResult().has_value(); }));
  EXPECT_EQ(*driver().endResult(), SDL_APP_SUCCESS);
  driver().stop();
  const fs::path partial = partialArchive(id);
  ASSERT_FALSE(partial.empty());
  const auto partialSize = fs::file_size(partial);
  const auto total = fs::file_size(m_nginx.servedFile(kLargeArchive));
  ASSERT_GT(partialSize, 0U);
  ASSERT_LT(partialSize, total);
  const std::size_t requestsBefore = slowRequests().size();

  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(driver().waitUntil("the task's row", [&] { return row(id).isValid(); }));
  driver().screenshot("restarted");
  ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
  const std::vector<std::string> requests = slowRequests();
  ASSERT_EQ(requests.size(), requestsBefore + 1) << ::testing::PrintToString(requests);
  EXPECT_NE(requests.back().find("\"bytes=" + std::to_string(partialSize) + "-\""), std::string::npos) << requests.back();
  const fs::path folder = installPathOf(product(id));
  EXPECT_EQ(readText(folder / "Read Me.txt"), "large");
  EXPECT_EQ(fs::file_size(folder / "Samples" / "noise.bin"), 10U * 1000 * 1000);
  driver().screenshot("resumed-complete");
}

}  // namespace
}  // namespace qeth::program::testing
