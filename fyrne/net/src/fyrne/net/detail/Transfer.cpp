/*
 * Runs one HTTP request on the easy handle a RequestContext owns and turns libcurl's outcome into
 * a Result. startRequest has to come first, since the other steps use the handle without testing
 * it for null. Options and headers follow, and performRequest comes last: it blocks until the
 * transfer ends, while the context's callbacks gather the response that it then takes out.
 */
#include "Transfer.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <array>
#include <string_view>

#include "CurlLibrary.h"
#include "fyrne/net/HttpErrorCodes.h"
#include "TransferOptions.h"

namespace fyrne::net::detail {

std::string appendQuery(std::string_view url, std::string_view query) {
  if (query.empty()) {
    return std::string(url);
  }
  const char separator = url.find('?') == std::string_view::npos ? '?' : '&';
  return fmt::format("{}{}{}", url, separator, query);
}

void applyRequestOptions(RequestContext& context, std::string_view url, int timeoutMs, bool abortOnLowSpeed,
                         bool followRedirects) {
  const CurlLibrary& curl = openedCurl();
  CURL* handle = context.handle();
  applyCommonOptions(handle, url);
  // With 0 libcurl falls back to its own default limit for connecting.
  curl.setOption(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs > 0 ? static_cast<long>(timeoutMs) : 0L);
  // 0 sets no limit on the transfer as a whole, so a long download that keeps moving is not cut
  // off by `timeoutMs`.
  curl.setOption(handle, CURLOPT_TIMEOUT_MS, 0L);
#if LIBCURL_VERSION_NUM >= 0x080600
  if (timeoutMs > 0) {
    curl.setOption(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT_MS, static_cast<long>(timeoutMs));
  }
#endif
  curl.setOption(handle, CURLOPT_XFERINFOFUNCTION, &RequestContext::progressCallback);
  curl.setOption(handle, CURLOPT_XFERINFODATA, &context);
  if (abortOnLowSpeed) {
    applyLowSpeedRule(handle);
  }
  if (followRedirects) {
    curl.setOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
  }
}

Result<CURL*> startRequest(RequestContext& context, bool loadHeaders, long long memoryLimit) {
  CURL* handle = context.handle();
  if (handle == nullptr) {
    return Error("Failed to initialize network backend");
  }
  context.setLoadHeaders(loadHeaders);
  context.setMemoryLimit(memoryLimit);
  return handle;
}

Result<Nothing> setRequestHeaders(RequestContext& context, const Dictionary<std::string>& headers) {
  const CurlLibrary& curl = openedCurl();
  if (headers.empty()) {
    return Nothing{};
  }
  Result<curl_slist*> list = context.buildHeaderList(headers);
  if (!list) {
    return list.error();
  }
  // libcurl keeps the pointer, not a copy, so the list must live until the transfer ends; the
  // context owns it for that long.
  curl.setOption(context.handle(), CURLOPT_HTTPHEADER, *list);
  return Nothing{};
}

Result<HttpResponse> performRequest(RequestContext& context) {
  const CurlLibrary& curl = openedCurl();
  CURL* handle = context.handle();
  // libcurl's own account of a failure: which time limit ended a transfer that timed out.
  std::array<char, CURL_ERROR_SIZE> details{};
  curl.setOption(handle, CURLOPT_ERRORBUFFER, details.data());
  const CURLcode code = curl.easyPerform(handle);
  // The handle outlives `details`, so libcurl has to let go of the buffer before this function
  // returns.
  curl.setOption(handle, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
  if (code == CURLE_OK) {
    // Bytes still buffered in the stream can fail to reach the file after libcurl has reported
    // success.
    if (!context.flushDestination()) {
      return Error(kOutputStreamNotWritten);
    }
    HttpResponse response = context.takeResponse();
    curl.getInfo(handle, CURLINFO_CONNECT_TIME, &response.connectTimeSeconds);
    curl.getInfo(handle, CURLINFO_TOTAL_TIME, &response.totalTimeSeconds);
    return response;
  }
  // Keep what reached the destination, so that a later request can resume after it.
  context.flushDestination();
  // The context's own reasons are asked first: when a callback stops a transfer, libcurl's code
  // says only that it was stopped, not why.
  if (context.failure()) {
    return *context.failure();
  }
  if (context.destinationFailed()) {
    return Error(kOutputStreamNotWritten);
  }
  if (context.actionCanceled()) {
    return Error("Action was canceled");
  }
  // A connection lost after 500 body bytes gives kPartialData; one lost before the first body byte
  // falls through to libcurl's own text.
  if ((code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR) && context.receivedBodyBytes() > 0) {
    return Error(kPartialData);
  }
  if (code == CURLE_OPERATION_TIMEDOUT && details[0] != '\0') {
    return Error("{} ({})", curl.easyStrerror(code), std::string_view(details.data()));
  }
  return Error("{}", curl.easyStrerror(code));
}

}  // namespace fyrne::net::detail
