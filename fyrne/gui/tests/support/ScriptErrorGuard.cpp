/*
 * Catches script errors through one process-wide log sink, attached before the tests run. Guard
 * objects only raise and lower a count in that sink; a matching line is stored while the count is
 * above zero and otherwise fails the test. Count and lines share the sink's mutex.
 */
#include "support/ScriptErrorGuard.h"

#include <fyrne/Logger.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

namespace fyrne::gui::testing {

namespace {

constexpr std::string_view kScriptError = "Script error in ";

// The sink on the logger "gui": fails the running test on a script error, or collects it while
// an ExpectScriptErrors lives.
class ScriptErrorSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
  void expect(bool on) {
    const std::lock_guard guard(mutex_);
    m_expected += on ? 1 : -1;
    // Nested guards share one list: going from 0 to 1 clears it, 1 to 2 keeps it, and testing `on`
    // keeps it on the way back from 2 to 1.
    if (m_expected == 1 && on) {
      m_lines.clear();
    }
  }
  std::vector<std::string> lines() {
    const std::lock_guard guard(mutex_);
    return m_lines;
  }

protected:
  // base_sink calls this with mutex_ held, so locking it here again would deadlock.
  void sink_it_(const spdlog::details::log_msg& message) override {
    const std::string_view text(message.payload.data(), message.payload.size());
    if (message.level < spdlog::level::err || !text.starts_with(kScriptError)) {
      return;
    }
    if (m_expected > 0) {
      m_lines.emplace_back(text);
      return;
    }
    ADD_FAILURE() << "A script error was logged: " << text;
  }
  void flush_() override {}

private:
  int m_expected = 0;
  std::vector<std::string> m_lines;
};

ScriptErrorSink& sink() {
  // The initialiser runs once; a second sink on the logger would report each error twice.
  static const std::shared_ptr<ScriptErrorSink> made = [] {
    auto created = std::make_shared<ScriptErrorSink>();
    getLogger("gui")->sinks().push_back(created);
    return created;
  }();
  return *made;
}

// Puts the sink in place before the first test runs.
class ScriptErrorEnvironment final : public ::testing::Environment {
public:
  void SetUp() override { (void)sink(); }
};

// GoogleTest owns the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ScriptErrorEnvironment);

}  // namespace

ExpectScriptErrors::ExpectScriptErrors() { sink().expect(true); }
ExpectScriptErrors::~ExpectScriptErrors() { sink().expect(false); }
std::vector<std::string> ExpectScriptErrors::lines() const { return sink().lines(); }

}  // namespace fyrne::gui::testing
