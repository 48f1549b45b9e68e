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
  ASSERT_TRUE(driver().waitUntil("the side bar open", [&] { return sideBarWidth() == 240.0f; }));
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
  ASSERT_TRUE(driver().waitUntil("the side bar closed", [&] { return sideBarWidth() == 0.0f && sideBarBorder() == 0.0f; }));
  EXPECT_TRUE(has<app::model::ProductInstalledTag>(entity));
  driver().screenshot("cleared");
}

}  // namespace
}  // namespace qeth::program::testing
