/*
 * Builds the body and the address first, then sets headers and options, and performs the transfer
 * last, so bad arguments end the call before anything is sent. Non-empty data is sent as it is,
 * with params in the query string; without data, params become the body in the form the content
 * type names.
 */
#include "fyrne/net/actions/HttpPost.h"

#include <curl/curl.h>

#include "fyrne/ActionContext.h"
#include "fyrne/Serializer.h"
#include "fyrne/net/MimeTypes.h"
#include "../detail/CurlLibrary.h"
#include "../detail/RequestContext.h"
#include "../detail/Transfer.h"

namespace fyrne::net::actions {

// Uses the same lower-case key that the call operator looks up to choose the body's form.
void HttpPost::setContentType(std::string_view contentType) {
  headers["content-type"] = std::string(contentType);
}

Result<HttpResponse> HttpPost::operator()(ActionContext& context) const {
  detail::RequestContext request(&context);
  Result<CURL*> started = detail::startRequest(request, loadHeaders, maxBodyBytes);
  if (!started) {
    return started.error();
  }
  CURL* handle = *started;
  const detail::CurlLibrary& curl = detail::openedCurl();

  // The body and the address; both stay alive until the transfer ends.
  std::string body;
  std::string fullUrl;
  if (!data.empty()) {
    Result<std::string> query = request.buildQueryString(params);
    if (!query) {
      return query.error();
    }
    fullUrl = detail::appendQuery(url, *query);
    body.assign(reinterpret_cast<const char*>(data.data()), data.size());
  } else if (params.empty()) {
    return Error("Post request does not contain data");
  } else {
    const auto found = headers.find("content-type");
    const std::string_view contentType = found != headers.end() ? std::string_view(found->value) : std::string_view{};
    // The value is compared whole and with its case, so a missing header or one differing in a
    // single character ends in "Unsupported content type".
    if (contentType == kMimeFormUrlEncoded) {
      Result<std::string> form = request.buildQueryString(params);
      if (!form) {
        return form.error();
      }
      body = std::move(*form);
    } else if (contentType == kMimeJson) {
      Result<std::string> json = Serializer::dictionaryToText(params);
      if (!json) {
        return json.error();
      }
      body = std::move(*json);
    } else {
      return Error("Unsupported content type");
    }
    // The params are already in the body here, so the address gets no query from them.
    fullUrl = url;
  }

  if (Result<Nothing> set = detail::setRequestHeaders(request, headers); !set) {
    return set.error();
  }
  request.installCallbacks();
  detail::applyRequestOptions(request, fullUrl, timeoutMs, abortOnLowSpeed, followRedirects);
  // Comes after the common options so that a positive limit has the last word; 0 or less leaves
  // them as they were set.
  if (timeLimitMs > 0) {
    curl.setOption(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimitMs));
  }
  curl.setOption(handle, CURLOPT_POST, 1L);
  if (!loadBody) {
    curl.setOption(handle, CURLOPT_NOBODY, 1L);
  }
  // With the size given, a body that contains zero bytes is sent whole instead of being measured
  // with strlen.
  curl.setOption(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl.setOption(handle, CURLOPT_POSTFIELDS, body.data());
  curl.setOption(handle, CURLOPT_URL, fullUrl.c_str());
  return detail::performRequest(request);
}

}  // namespace fyrne::net::actions
