/*
 * Turns each save into a numbered file below QETH_TEST_ARTIFACTS. Both overloads only supply a
 * writer; saveWith picks the name, makes the folder and turns the outcome into a path.
 * Construction only deletes, so a series without a save leaves no folder.
 */
#include "support/ScreenshotSeries.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

#include "support/WindowScreenshot.h"

namespace qeth::program::testing {
namespace {

std::string runningTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
  // "Sizes/Grid.Draws/0" becomes "Sizes_Grid.Draws_0", one folder instead of three nested ones.
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace

ScreenshotSeries::ScreenshotSeries() : ScreenshotSeries(runningTestName()) {}

ScreenshotSeries::ScreenshotSeries(std::string testName)
    : m_folder(std::filesystem::path(QETH_TEST_ARTIFACTS) / testName) {
  std::error_code ignored;
  // A second series of the same name deletes the first one's files.
  std::filesystem::remove_all(m_folder, ignored);
}

std::filesystem::path ScreenshotSeries::save(SDL_Window* window, std::string_view step) {
  return saveWith(step, [&](const std::string& file) { return fyrne::gfx::testing::saveWindowScreenshot(window, file); });
}

std::filesystem::path ScreenshotSeries::save(const fyrne::gfx::Image& image, std::string_view step) {
  return saveWith(step, [&](const std::string& file) { return fyrne::gfx::testing::saveImageScreenshot(image, file); });
}

template <typename Write>
std::filesystem::path ScreenshotSeries::saveWith(std::string_view step, const Write& write) {
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  // The number is used up even when the write fails: after a failed "01-open" the next is "02-".
  const std::filesystem::path file = m_folder / fmt::format("{:02}-{}", m_next++, step);
  // An absolute name takes the place of the graphics tests' own folder.
  if (!write(file.string())) {
    return {};
  }
  // Appended, since replace_extension would cut "03-v1.2" to "03-v1".
  return file.string() + ".png";
}

}  // namespace qeth::program::testing
