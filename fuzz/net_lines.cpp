// The HTTP response's header lines as libcurl hands them over (status line and "Name: value"),
// the Content-Length and Content-Range values the input streams read, and query or form texts
// with their percent escapes. What each reads, written back the way a server or a form writes
// it, reads again the same; a length or position read is never negative; a text escaped and
// unescaped is the text again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/net/HttpLineParser.h"
#include "fyrne/net/UrlEscape.h"

namespace {

using fuzzing::check;

void checkStatusLine(std::string_view text) {
  const std::optional<fyrne::net::StatusLine> status = fyrne::net::parseStatusLine(text);
  if (!status) {
    return;
  }
  check(status->status >= 0 && text.starts_with(status->version));
  const std::optional<fyrne::net::StatusLine> again =
      fyrne::net::parseStatusLine(status->version + " " + std::to_string(status->status) + " OK\r\n");
  check(again && again->version == status->version && again->status == status->status);
}

void checkHeaderLine(std::string_view text) {
  const std::optional<fyrne::net::HeaderLine> header = fyrne::net::parseHeaderLine(text);
  if (!header) {
    return;
  }
  check(header->value.find('\r') == std::string::npos && header->name.size() + header->value.size() < text.size());
  for (const char c : header->name) {
    check(c < 'A' || c > 'Z');
  }
  const std::optional<fyrne::net::HeaderLine> again =
      fyrne::net::parseHeaderLine(header->name + ": " + header->value + "\r\n");
  check(again && again->name == header->name && again->value == header->value);
}

void checkQuery(std::string_view text) {
  const fyrne::Dictionary<std::string> pairs = fyrne::net::detail::parseQueryString(text);
  std::string written = "?";
  for (const auto& [key, value] : pairs) {
    written += (written.size() > 1 ? "&" : "") + fyrne::net::escapeUrlComponent(key) + "=" +
               fyrne::net::escapeUrlComponent(value);
  }
  check(fyrne::net::detail::parseQueryString(written) == pairs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkStatusLine(text);
  checkHeaderLine(text);
  if (const std::optional<long long> length = fyrne::net::parseContentLength(text)) {
    check(*length >= 0 && fyrne::net::parseContentLength(std::to_string(*length)) == length);
  }
  if (const std::optional<long long> total = fyrne::net::parseContentRangeTotal(text)) {
    check(*total >= 0);
  }
  checkQuery(text);
  const std::string unescaped = fyrne::net::unescapeUrlComponent(text);
  check(unescaped.size() <= text.size());
  check(fyrne::net::unescapeUrlComponent(fyrne::net::escapeUrlComponent(text)) == text);
  return 0;
}
