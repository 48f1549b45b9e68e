// The HTTP response's header lines as libcurl hands them over (status line and "Name: value"),
// the Content-Length and Content-Range values the input streams read, and query or form texts
// with their percent escapes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fyrne/net/HttpLineParser.h"
#include "fyrne/net/UrlEscape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)fyrne::net::parseStatusLine(text);
  (void)fyrne::net::parseHeaderLine(text);
  (void)fyrne::net::parseContentLength(text);
  (void)fyrne::net::parseContentRangeTotal(text);
  (void)fyrne::net::detail::parseQueryString(text);
  (void)fyrne::net::unescapeUrlComponent(text);
  return 0;
}
