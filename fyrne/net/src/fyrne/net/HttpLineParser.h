#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fyrne::net {

struct StatusLine {
  std::string version;
  int status = 0;
};

struct HeaderLine {
  std::string name;  // lower-case ASCII
  std::string value;
};

// One header line as libcurl hands it to a header callback, with its CR LF. A status line
// begins with "HTTP", has a blank after the version, a carriage return, and digits after the
// blank ("HTTP/1.1 200 OK" gives 200); anything else gives none.
std::optional<StatusLine> parseStatusLine(std::string_view line);

// "Name: value" with a carriage return: the name lower-cased, the value without the blanks
// and tabs after the colon and up to the first carriage return. The blank line that ends a
// header block gives none.
std::optional<HeaderLine> parseHeaderLine(std::string_view line);

// A Content-Length value: decimal digits within a signed 64-bit count, trailing blanks allowed.
std::optional<long long> parseContentLength(std::string_view value);

// The whole length that a Content-Range value "bytes a-b/total" announces; none for "*" or
// for anything malformed.
std::optional<long long> parseContentRangeTotal(std::string_view value);

// The first position (a) of a Content-Range value "bytes a-b/total": decimal digits within a
// signed 64-bit count, followed by "-". Blanks or "=" may stand between the unit and a. None for
// an unsatisfied range ("bytes */total") or anything malformed.
std::optional<long long> parseContentRangeStart(std::string_view value);

}  // namespace fyrne::net
