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

}  // namespace fyrne::net
