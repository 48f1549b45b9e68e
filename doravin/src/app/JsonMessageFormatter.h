#pragma once

#include <spdlog/pattern_formatter.h>

#include <ctime>
#include <memory>

namespace qeth::app {

// Formats the 'J' flag: the message as the inside of a JSON string value, with invalid UTF-8
// replaced by U+FFFD so that every record keeps its line.
class JsonMessageFormatter final : public spdlog::custom_flag_formatter {
public:
  void format(const spdlog::details::log_msg& message, const std::tm& time, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::custom_flag_formatter> clone() const override;
};

}  // namespace qeth::app
