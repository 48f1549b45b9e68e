/*
 * Converts status codes to and from numbers and text by scanning the kHttpStatuses table from the
 * front, so the first matching entry wins. Text is tried as an exact name, then as a name without
 * its first character, and last as a number, which must also be in the table.
 */
#include "fyrne/net/HttpStatusCode.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "fyrne/Unicode.h"

namespace fyrne::net {
namespace {

std::string_view nameOf(HttpStatusCode code) noexcept {
  for (const HttpStatus& entry : kHttpStatuses) {
    if (entry.code == code) {
      return entry.name;
    }
  }
  return {};
}

}  // namespace

std::optional<HttpStatusCode> httpStatusFromNumber(unsigned long long number) noexcept {
  for (const HttpStatus& entry : kHttpStatuses) {
    if (static_cast<unsigned long long>(entry.code) == number) {
      return entry.code;
    }
  }
  return std::nullopt;
}

std::optional<HttpStatusCode> httpStatusFromText(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  for (const HttpStatus& entry : kHttpStatuses) {
    if (entry.name == text) {
      return entry.code;
    }
  }
  for (const HttpStatus& entry : kHttpStatuses) {
    // Case is ignored only in this pass. substr(1) throws on an empty string, so every table name
    // needs at least one character.
    if (unicode::compareNoCase(entry.name.substr(1), text) == 0) {
      return entry.code;
    }
  }
  // As strtoul reads it: blanks skipped, digits up to the first other character. A sign is
  // refused, so "-1" does not wrap around to a large number.
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  if (start == text.size() || !std::isdigit(static_cast<unsigned char>(text[start]))) {
    return std::nullopt;
  }
  // strtoull sets errno on overflow but never clears it, so an older ERANGE would otherwise refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text.c_str() + start, &end, 10);
  if (errno == ERANGE) {
    return std::nullopt;
  }
  return httpStatusFromNumber(number);
}

std::string httpStatusToText(HttpStatusCode code) {
  const std::string_view name = nameOf(code);
  if (!name.empty()) {
    return std::string(name);
  }
  // A code without a table entry becomes its decimal digits, which httpStatusFromText does not
  // turn back into a code.
  return fmt::format("{}", static_cast<std::uint32_t>(code));
}

}  // namespace fyrne::net
