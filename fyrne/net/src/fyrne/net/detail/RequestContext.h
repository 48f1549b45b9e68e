#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Error.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/HttpResponse.h"
#include "TransferSpeed.h"

namespace fyrne::net::detail {

// The state of one HTTP request action: the easy handle and header list it owns, and the
// user data of libcurl's write, header and transfer-info callbacks, which collect the final
// response's status, headers and body, stream a 2xx body into the destination, report
// progress to the action and stop the transfer once the action is canceled.
//
// Lives on the stack of the action body; every callback runs on that thread inside
// curl_easy_perform. Also serves, without an action, as the process-wide escape context.
class RequestContext {
public:
  // Opens the destination again, writing from the start.
  using ReopenFn = std::function<std::unique_ptr<std::ostream>()>;
  // Takes the validator of an answer that writes the destination from its start: its strong
  // ETag, else its Last-Modified; empty when it has neither.
  using ValidatorFn = std::function<void(const std::string& validator)>;

  explicit RequestContext(ActionContext* action);
  RequestContext(const RequestContext&) = delete;
  RequestContext& operator=(const RequestContext&) = delete;
  ~RequestContext();

  // Null when libcurl could not create a handle.
  CURL* handle() const noexcept { return m_handle; }

  void setLoadHeaders(bool load) noexcept { m_loadHeaders = load; }
  // A 2xx body goes to `stream` instead of memory.
  void setDestination(std::unique_ptr<std::ostream> stream, ReopenFn reopen);
  // The destination was opened for appending the range that starts at `offset`: a 206 must
  // start there, a 200 rewrites the file from the start, and any other 2xx answer fails the
  // transfer before a byte is written.
  void expectRangeFrom(long long offset) noexcept { m_rangeOffset = offset; }
  // Called before the first body byte of a 2xx answer that writes the destination from its start
  // (not for a 206 that continues it).
  void setOnWholeAnswer(ValidatorFn keep) { m_keepValidator = std::move(keep); }
  // The most body bytes kept in memory; a transfer stops at once when an answer passes them.
  // 0 or less: no limit.
  void setMemoryLimit(long long bytes) noexcept { m_memoryLimit = bytes; }
  // The most bytes the destination file may hold after a 2xx answer, counting a resumed range's
  // start; 0 or less: no limit.
  void setFileLimit(long long bytes) noexcept { m_fileLimit = bytes; }

  // The parameters as a query text in key order, each key and value percent-encoded.
  Result<std::string> buildQueryString(const Dictionary<Any>& parameters) const;
  // The header list for CURLOPT_HTTPHEADER, owned by the context. Names and values that would
  // break the request's framing are refused and nothing is kept.
  Result<curl_slist*> buildHeaderList(const Dictionary<std::string>& headers);

  // Installs the three callbacks with this context as their data.
  void installCallbacks();

  // Whether the destination stream failed, or a body byte could not be written to it.
  bool destinationFailed() const noexcept;
  // Flushes the destination; false when that fails.
  bool flushDestination();
  // Set when the callbacks stopped the transfer for a reason of their own.
  const std::optional<Error>& failure() const noexcept { return m_failure; }
  bool actionCanceled() const;
  long long receivedBodyBytes() const noexcept { return m_receivedBodyBytes; }

  // The response gathered so far; the times are left for the caller.
  HttpResponse takeResponse();

  static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* context);
  static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* context);
  static int progressCallback(void* context, curl_off_t downloadTotal, curl_off_t downloaded,
                              curl_off_t uploadTotal, curl_off_t uploaded);

private:
  std::size_t onWrite(const char* data, std::size_t count);
  std::size_t onHeader(std::string_view line);
  int onProgress(curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded);
  bool prepareDestination();
  // Fails the transfer with `passed` when `count` more bytes would pass `limit`.
  bool withinLimit(long long held, std::size_t count, long long limit, const ErrorCode& passed);
  void report(float fraction);

  ActionContext* m_action;
  CURL* m_handle = nullptr;
  curl_slist* m_headerList = nullptr;
  std::vector<std::string> m_headerLines;
  bool m_loadHeaders = false;

  int m_status = 0;
  Dictionary<std::string> m_headers;
  BinaryBlob m_body;
  long long m_receivedBodyBytes = 0;
  long long m_memoryLimit = 0;
  long long m_fileLimit = 0;
  long long m_fileBytes = 0;  // in the destination, a resumed range's start included

  // Where the next header line stands: the first line of a block is a status line unless a
  // body was delivered before it (then the block holds trailers).
  bool m_atBlockStart = true;
  bool m_bodyStarted = false;
  std::string m_contentRange;  // of the current response
  std::string m_etag;          // of the current response
  std::string m_lastModified;  // of the current response

  std::unique_ptr<std::ostream> m_destination;
  ReopenFn m_reopen;
  ValidatorFn m_keepValidator;
  std::optional<long long> m_rangeOffset;
  bool m_destinationPrepared = false;
  bool m_destinationFailed = false;
  std::optional<Error> m_failure;

  TransferSpeed m_speed;
  HttpRequestProgress m_progress;
};

// The process-wide context without an action, for escaping; built on first use.
RequestContext& escapeContext();

}  // namespace fyrne::net::detail
