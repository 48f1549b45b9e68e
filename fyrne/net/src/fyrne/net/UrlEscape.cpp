/*
 * Escapes and unescapes URL text through libcurl, and splits query strings into decoded keys and
 * values on top of that. Both directions borrow a handle from the escape context and copy curl's
 * buffer into a string before releasing it.
 */
#include "fyrne/net/UrlEscape.h"

#include <curl/curl.h>

#include <climits>
#include <string>

#include "fyrne/Assert.h"
#include "detail/CurlLibrary.h"
#include "detail/RequestContext.h"

namespace fyrne::net {
namespace {

// libcurl takes lengths as int, so a longer text must be stopped before the cast changes its
// value.
int lengthOf(std::string_view text) {
  FYRNE_ASSERT(text.size() <= static_cast<std::size_t>(INT_MAX), "text too long to escape");
  return static_cast<int>(text.size());
}

}  // namespace

std::string escapeUrlComponent(std::string_view text) {
  // libcurl reads a length of 0 as "measure with strlen", which an empty view, perhaps holding a
  // null pointer, cannot satisfy.
  if (text.empty()) {
    return {};
  }
  CURL* handle = detail::escapeContext().handle();
  const detail::CurlLibrary& curl = detail::openedCurl();
  char* escaped = curl.easyEscape(handle, text.data(), lengthOf(text));
  FYRNE_ASSERT(escaped != nullptr, "out of memory");
  std::string result(escaped);
  curl.free(escaped);
  return result;
}

std::string unescapeUrlComponent(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  CURL* handle = detail::escapeContext().handle();
  const detail::CurlLibrary& curl = detail::openedCurl();
  int length = 0;
  char* unescaped = curl.easyUnescape(handle, text.data(), lengthOf(text), &length);
  FYRNE_ASSERT(unescaped != nullptr, "out of memory");
  // The length comes from curl because "%00" decodes to a zero byte: "a%00b" gives three bytes,
  // where reading up to the first zero would give one.
  std::string result(unescaped, static_cast<std::size_t>(length));
  curl.free(unescaped);
  return result;
}

namespace detail {

Dictionary<std::string> parseQueryString(std::string_view text) {
  Dictionary<std::string> result;
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    text.remove_prefix(question + 1);
  }
  // "+" is a blank in forms and queries; a literal plus arrives as "%2B".
  auto decode = [](std::string_view part) {
    // Pluses are replaced before unescaping, so "a+b%2Bc" becomes "a b+c"; the other order would
    // turn the literal plus into a blank too.
    std::string plain(part);
    for (char& c : plain) {
      if (c == '+') {
        c = ' ';
      }
    }
    return unescapeUrlComponent(plain);
  };
  while (!text.empty()) {
    const std::size_t ampersand = text.find('&');
    const std::string_view piece = text.substr(0, ampersand);
    // Only the first equals sign splits, so "x=1=2" gives "x" the value "1=2".
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) {
      result[decode(piece)] = std::string();
    } else {
      result[decode(piece.substr(0, equals))] = decode(piece.substr(equals + 1));
    }
    if (ampersand == std::string_view::npos) {
      break;
    }
    text.remove_prefix(ampersand + 1);
  }
  return result;
}

}  // namespace detail
}  // namespace fyrne::net
