#include "fyrne/RedactedUrl.h"

#include <fmt/format.h>

#include "fyrne/Path.h"

namespace fyrne {
namespace {

bool isSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// Where the authority of the address starts (after "scheme://", or after a leading "//"); npos
// when it has none.
std::size_t authorityStart(std::string_view url) {
  std::size_t at = 0;
  if (const std::size_t colon = url.find(':'); colon != std::string_view::npos && colon > 0) {
    bool scheme = true;
    for (std::size_t i = 0; i < colon && scheme; ++i) {
      scheme = isSchemeCharacter(url[i]);
    }
    at = scheme ? colon + 1 : 0;
  }
  return url.substr(at).starts_with("//") ? at + 2 : std::string_view::npos;
}

}  // namespace

std::string redactedUrl(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t start = authorityStart(url);
  if (start == std::string_view::npos) {
    return std::string(url);
  }
  const std::string_view authority = url.substr(start, url.find('/', start) - start);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) {
    return std::string(url);
  }
  std::string redacted(url.substr(0, start));
  redacted += url.substr(start + at + 1);
  return redacted;
}

std::string redactedPath(const Path& path) {
  return path.isAddress() ? redactedUrl(path.text()) : fmt::format("{}", path);
}

}  // namespace fyrne
