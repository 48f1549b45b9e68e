/*
 * Checks the text of an assertion report, who receives it and how the process ends. Reports are
 * first made directly through detail::reportAssertionFailure(), which returns, so their text can
 * be compared. FYRNE_ASSERT failures exit with code 1 and therefore run in death tests.
 */
#include "fyrne/Assert.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace fyrne {
namespace {

TEST(AssertTests, SourceFileNameIsThePartAfterTheLastSlash) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // Only '/' separates: in the mixed path the cut falls after the one slash and the later
  // backslash stays in the name.
  const Case cases[] = {
      {"fyrne/core/src/fyrne/TypeDb.cpp", "TypeDb.cpp"},
      {"C:\\src\\fyrne\\TypeDb.cpp", "C:\\src\\fyrne\\TypeDb.cpp"},
      {"C:\\src/fyrne\\TypeDb.cpp", "fyrne\\TypeDb.cpp"},
      {"TypeDb.cpp", "TypeDb.cpp"},
      {"dir/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(detail::sourceFileName(c.path), c.expected);
  }
}

TEST(AssertTests, ReportFillsOnlyTheThreePlaceholdersAndKeepsTheMessageAsWritten) {
  std::vector<std::string> reports;
  auto listener = debug::addAssertionListener([&](std::string_view text) { reports.emplace_back(text); });
  detail::reportAssertionFailure("type", "a/b/TypeDb.cpp", 42, "\"Type {} not bound\", name");
  detail::reportAssertionFailure("x > 0", "Storage.cpp", 7, "");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "Assertion \"type\" failed in TypeDb.cpp line 42! \"Type {} not bound\", name");
  EXPECT_EQ(reports[1], "Assertion \"x > 0\" failed in Storage.cpp line 7! ");

  // The returned handle keeps the registration alive; resetting it ends the reports.
  listener.reset();
  detail::reportAssertionFailure("gone", "f.cpp", 1, "");
  EXPECT_EQ(reports.size(), 2u) << "a released listener receives nothing";
}

using AssertDeathTest = ::testing::Test;

TEST_F(AssertDeathTest, FailedCheckPrintsNothingAndExitsWithOne) {
  // "^$" demands an empty stderr: without a listener the failure is silent.
  EXPECT_EXIT(FYRNE_ASSERT(1 + 1 == 3), ::testing::ExitedWithCode(1), "^$");
  EXPECT_EXIT(FYRNE_ASSERT(false, "braces {} stay"), ::testing::ExitedWithCode(1), "^$");
}

TEST_F(AssertDeathTest, FailedCheckOnAWorkerExitsWithOneWhileOtherThreadsRun) {
  auto failOnWorker = [] {
    std::atomic<bool> stop{false};
    std::thread busy([&] {
      while (!stop.load()) {
        std::this_thread::yield();
      }
    });
    std::thread failing([] { FYRNE_ASSERT(false, "on a worker"); });
    // The failing check ends the process before this join returns, while `busy` is still spinning;
    // the lines below run only if it did not.
    failing.join();
    stop = true;
    busy.join();
  };
  EXPECT_EXIT(failOnWorker(), ::testing::ExitedWithCode(1), "^$");
}

TEST_F(AssertDeathTest, ListenerReceivesTheReportBeforeTheProcessEnds) {
  auto failWithListener = [] {
    static auto listener = debug::addAssertionListener([](std::string_view text) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
    FYRNE_ASSERT(2 < 1, "Type not bound");
  };
  // The line is matched as a number of any length, so edits above don't break the test.
  EXPECT_EXIT(failWithListener(), ::testing::ExitedWithCode(1),
              "Assertion \"2 < 1\" failed in AssertTests.cpp line [0-9]+! \"Type not bound\"");
}

}  // namespace
}  // namespace fyrne
