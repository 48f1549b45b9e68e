/*
 * Sets libcurl options on a handle the caller supplies; the scheme of the first URL decides which
 * schemes its redirects may lead to.
 */
#include "TransferOptions.h"

#include <cstdlib>

#include "CurlLibrary.h"

namespace fyrne::net::detail {
namespace {

bool isHttps(std::string_view url) noexcept {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) {
    return false;
  }
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != kScheme[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

void applyCommonOptions(CURL* handle, std::string_view url) {
  const CurlLibrary& curl = openedCurl();
  curl.setOption(handle, CURLOPT_NOSIGNAL, 1L);
  curl.setOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.setOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(url) ? "https" : "http,https");
  curl.setOption(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl.setOption(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl.setOption(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // An empty variable counts as unset, so that it does not replace libcurl's own bundle with an
  // empty path.
  if (const char* caFile = std::getenv("SSL_CERT_FILE"); caFile != nullptr && *caFile != '\0') {
    curl.setOption(handle, CURLOPT_CAINFO, caFile);
  }
}

void applyLowSpeedRule(CURL* handle) {
  const CurlLibrary& curl = openedCurl();
  curl.setOption(handle, CURLOPT_LOW_SPEED_TIME, 15L);
  curl.setOption(handle, CURLOPT_LOW_SPEED_LIMIT, 30L);
}

}  // namespace fyrne::net::detail
