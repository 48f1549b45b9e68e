/*
 * Checks the named loggers: one shared logger per name, the console's line format and lowest
 * level, sinks added while loggers already exist, and logging at a level chosen at run time.
 * Loggers and the distributing sink live beyond a single test, so the tests use different logger
 * names and Capture takes its sink out again.
 */
#include "fyrne/Logger.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <future>
#include <sstream>

namespace fyrne {
namespace {

// A sink that records into a text; it leaves the distributing sink when the test ends.
struct Capture {
  std::ostringstream out;
  // Declared after the stream because members are initialised in that order and the sink keeps a
  // reference to it.
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink = [this] {
    auto made = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    made->set_pattern("[%n] [%l] %v");
    return made;
  }();
  // Without this the distributing sink would still own the sink, and later tests would write into
  // a destroyed stream.
  ~Capture() { detail::distributingSink()->remove_sink(sink); }
};

TEST(LoggerTests, SameNameGivesSameLoggerAlsoAcrossThreads) {
  // The async policy forces a thread of its own for each call, so both may ask for the new name at
  // once.
  auto fromA = std::async(std::launch::async, [] { return getLogger("test.race"); });
  auto fromB = std::async(std::launch::async, [] { return getLogger("test.race"); });
  auto a = fromA.get();
  EXPECT_EQ(a, fromB.get());
  EXPECT_EQ(a, getLogger("test.race"));
  EXPECT_EQ(a->name(), "test.race");
  EXPECT_NE(a, getLogger("test.other"));
}

TEST(LoggerTests, ConsoleShowsNameLevelAndMessageFromInfoUp) {
  auto logger = getLogger("app");
  ::testing::internal::CaptureStdout();
  // These two lie below info and must be missing from the captured text.
  logger->debug("hidden debug");
  logger->trace("hidden trace");
  logger->info("msg");
  logger->warn("msg");
  logger->error("msg");
  logger->critical("msg");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[app] [info] msg\n[app] [warning] msg\n[app] [error] msg\n[app] [critical] msg\n");
}

TEST(LoggerTests, AddedSinkReceivesEveryLoggerOnceEvenWhenAddedTwice) {
  auto before = getLogger("test.before");
  Capture capture;
  addLogSink(capture.sink);
  // The repeated add is deliberate: each message below may appear only once.
  addLogSink(capture.sink);
  auto after = getLogger("test.after");

  ::testing::internal::CaptureStdout();
  before->info("one");
  after->warn("two");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(capture.out.str(), "[test.before] [info] one\n[test.after] [warning] two\n");
}

TEST(LoggerTests, LogAtRunTimeLevelWritesMessageVerbatim) {
  Capture capture;
  addLogSink(capture.sink);
  auto logger = getLogger("test.levels");
  ::testing::internal::CaptureStdout();
  // The braces would be placeholders in a format string; here they have to come out unchanged.
  log(logger, LogLevel::kWarning, "{braces} {}");
  log(logger, LogLevel::kDisable, "never");
  // A number outside the enumeration is dropped just like kDisable.
  log(logger, static_cast<LogLevel>(42), "never");
  log(logger, LogLevel::kDebug, "dropped at the default level");
  log(logger, LogLevel::kFatal, "bad");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(capture.out.str(), "[test.levels] [warning] {braces} {}\n[test.levels] [critical] bad\n");
}

}  // namespace
}  // namespace fyrne
