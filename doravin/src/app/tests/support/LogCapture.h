/*
 * Collects what loggers write during a test so that it can be compared with expected lines. The
 * logging thread hands each record to a sink, which appends it to a list under a mutex; the
 * queries copy that list under the same mutex and search the copy. Construction changes logger
 * levels that the whole process shares and destruction puts them back, so captures that open the
 * same logger must end in reverse order.
 */
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/LogLevel.h"
#include "fyrne/Logger.h"

namespace qeth::app::testing {

// One record as a logger wrote it.
struct LogLine {
  std::string logger;
  fyrne::LogLevel level = fyrne::LogLevel::kTrace;
  std::string text;

  friend bool operator==(const LogLine&, const LogLine&) = default;
  friend std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << "[" << line.logger << "] [" << static_cast<int>(line.level) << "] " << line.text;
  }
};

// Records every line of every logger while it lives (installed on construction, removed on
// destruction). The loggers named in the constructor are opened down to trace level meanwhile.
class LogCapture {
public:
  explicit LogCapture(std::vector<std::string> verboseLoggers = {}) : m_sink(std::make_shared<Sink>()) {
    fyrne::addLogSink(m_sink);
    for (std::string& name : verboseLoggers) {
      auto logger = fyrne::getLogger(name);
      // The level is read before the next line overwrites it. Each name belongs in the list once,
      // because a repeated one would store trace as the level to restore.
      m_levels.push_back({logger, logger->level()});
      logger->set_level(spdlog::level::trace);
    }
  }
  ~LogCapture() {
    fyrne::detail::distributingSink()->remove_sink(m_sink);
    for (const auto& [logger, level] : m_levels) {
      logger->set_level(level);
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const {
    const std::scoped_lock lock(m_sink->lines);
    // The copy is complete before the lock is released, so later records don't change what the
    // caller holds.
    return m_sink->recorded;
  }
  // The lines of one logger.
  std::vector<LogLine> linesOf(std::string_view logger) const {
    std::vector<LogLine> selected;
    for (LogLine& line : lines()) {
      if (line.logger == logger) {
        // Moving is fine here, since the loop runs over a temporary copy and the recorded lines
        // stay whole.
        selected.push_back(std::move(line));
      }
    }
    return selected;
  }
  // Whether `line` was written.
  bool contains(const LogLine& line) const {
    const std::vector<LogLine> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Whether a line of the logger contains `part`.
  bool mentions(std::string_view logger, std::string_view part) const {
    for (const LogLine& line : linesOf(logger)) {
      if (line.text.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  void clear() {
    const std::scoped_lock lock(m_sink->lines);
    m_sink->recorded.clear();
  }

private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    // The base class already holds its own mutex around sink_it_, but that one is protected, so
    // the capture's readers share this second one with the writer.
    mutable std::mutex lines;
    std::vector<LogLine> recorded;

  protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      const std::scoped_lock lock(lines);
      // The name and payload are views that are only valid during this call, hence the owned
      // strings. The payload is the bare message without the pattern's time or level, and the cast
      // relies on both level enums using the same numbers.
      recorded.push_back({std::string(message.logger_name.data(), message.logger_name.size()),
                          static_cast<fyrne::LogLevel>(message.level),
                          std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}
  };

  std::shared_ptr<Sink> m_sink;
  std::vector<std::pair<std::shared_ptr<spdlog::logger>, spdlog::level::level_enum>> m_levels;
};

}  // namespace qeth::app::testing
