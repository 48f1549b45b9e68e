/*
 * Escapes a log message by letting the JSON library serialise it as a string.
 */
#include "app/JsonMessageFormatter.h"

#include <nlohmann/json.hpp>

#include <string>

namespace qeth::app {

void JsonMessageFormatter::format(const spdlog::details::log_msg& message, const std::tm&,
                                  spdlog::memory_buf_t& dest) {
  const nlohmann::json text = std::string(message.payload.data(), message.payload.size());
  // The default error handler would throw on invalid UTF-8. Even an empty message serialises to
  // two quotation marks, so cutting one character from each end stays in range.
  const std::string serialised = text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Without the enclosing quotation marks.
  dest.append(serialised.data() + 1, serialised.data() + serialised.size() - 1);
}

std::unique_ptr<spdlog::custom_flag_formatter> JsonMessageFormatter::clone() const {
  return std::make_unique<JsonMessageFormatter>();
}

}  // namespace qeth::app
