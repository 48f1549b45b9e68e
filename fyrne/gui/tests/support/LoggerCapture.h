#pragma once

#include <fyrne/Logger.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fyrne::gui::testing {

// Every line of one logger while it lives, as "level|text", the logger opened to all levels.
class LoggerCapture {
public:
  explicit LoggerCapture(const std::string& name)
      : m_logger(getLogger(name)), m_level(m_logger->level()), m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text)) {
    m_sink->set_pattern("%l|%v");
    m_logger->sinks().push_back(m_sink);
    m_logger->set_level(spdlog::level::trace);
  }
  LoggerCapture(const LoggerCapture&) = delete;
  LoggerCapture& operator=(const LoggerCapture&) = delete;
  ~LoggerCapture() {
    std::erase(m_logger->sinks(), m_sink);
    m_logger->set_level(m_level);
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream in(m_text.str());
    for (std::string line; std::getline(in, line);) {
      result.push_back(line);
    }
    return result;
  }
  void clear() { m_text.str({}); }

private:
  std::ostringstream m_text;
  std::shared_ptr<spdlog::logger> m_logger;
  spdlog::level::level_enum m_level;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

}  // namespace fyrne::gui::testing
