/*
 * Checks the platform queries with a table of kernel release strings and by asking about the
 * running test program and its threads.
 */
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/platform/Process.h"

#include <gtest/gtest.h>

#include <future>

namespace fyrne {
namespace {

TEST(ProcessTests, OsVersionFromKernelRelease) {
  struct Case {
    const char* release;
    const char* expected;
  };
  // At least two leading numbers are needed and a missing third counts as 0: "6.8-rc1" gives
  // "6.8_0", while "6" gives an empty text. A fourth number is dropped.
  const Case cases[] = {
      {"6.1.0-18-amd64", "6.1_0"},
      {"5.15.133.1-microsoft-standard-WSL2", "5.15_133"},
      {"6.8", "6.8_0"},
      {"6.8-rc1", "6.8_0"},
      {"6", ""},
      {"", ""},
      {"linux", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    EXPECT_EQ(platform::osVersionFromRelease(c.release), c.expected);
  }
}

TEST(ProcessTests, RunningSystemHasVersionAndExecutablePath) {
  EXPECT_FALSE(getOsVersionString().empty());
  std::string path = platform::executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("fyrne_platform_tests"), std::string::npos);
}

TEST(ProcessTests, MainThreadIsTheRecordedOne) {
  debug::ProfilerUtil::setMainThread();
  EXPECT_TRUE(debug::ProfilerUtil::isMainThread());
  // The explicit async policy forces a second thread; a deferred call would run inside get() on
  // this thread and answer true.
  EXPECT_FALSE(std::async(std::launch::async, [] { return debug::ProfilerUtil::isMainThread(); }).get());
  EXPECT_NE(platform::currentThreadId(),
            std::async(std::launch::async, [] { return platform::currentThreadId(); }).get());
}

}  // namespace
}  // namespace fyrne
