/*
 * Holds what one curl request needs while it runs and collects its answer. Header lines arrive
 * before the body, so the status, range and validators are known when the first body bytes come. A
 * 2xx body goes to the destination stream if there is one, anything else into memory, each under
 * its own size limit. A callback stops the transfer by returning a count or code that libcurl
 * takes as an error; the reason is then found in m_failure, m_destinationFailed or the action's
 * canceled state.
 */
#include "RequestContext.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "CurlLibrary.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/TypeDb.h"
#include "fyrne/Unicode.h"
#include "fyrne/net/HttpErrorCodes.h"
#include "fyrne/net/UrlEscape.h"
#include "../HttpLineParser.h"

namespace fyrne::net::detail {
namespace {

bool isHeaderEnd(std::string_view line) noexcept {
  // Lines come with their line end, so a blank one is the line end alone; an empty view does not
  // count.
  return line == "\r\n" || line == "\n";
}

// The text form of a query parameter: a text, an engaged optional text, or what the type's
// registered conversion to text gives.
std::optional<std::string> parameterText(const Any& value) {
  if (const std::string* text = value.tryGet<std::string>()) {
    return *text;
  }
  return value.tryConvert<std::string>();
}

// A header name or value that would end the header line or the request early.
bool breaksFraming(std::string_view text) noexcept {
  // The explicit length 3 keeps the NUL in the set. Without it the set would end before the NUL,
  // and a value holding one would pass here only to be cut short by c_str() in buildHeaderList().
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

// A null action is allowed: the request then cannot be canceled through it and reports no
// progress.
RequestContext::RequestContext(ActionContext* action) : m_action(action) {
  // Null when libcurl cannot be had: the request then fails as one without a handle.
  if (const Result<const CurlLibrary*> library = curlLibrary(); library) {
    m_handle = (*library)->easyInit();
  }
}

RequestContext::~RequestContext() {
  // Handles and lists exist only once the library is open.
  if (m_headerList != nullptr) {
    openedCurl().slistFreeAll(m_headerList);
  }
  if (m_handle != nullptr) {
    openedCurl().easyCleanup(m_handle);
  }
}

// reopen may be empty. It is called only when a ranged request is answered with the whole
// resource, after the stream given here has been destroyed.
void RequestContext::setDestination(std::unique_ptr<std::ostream> stream, ReopenFn reopen) {
  m_destination = std::move(stream);
  m_reopen = std::move(reopen);
}

Result<std::string> RequestContext::buildQueryString(const Dictionary<Any>& parameters) const {
  std::string query;
  for (const auto& entry : parameters) {
    // One parameter without a text form fails the whole query rather than being left out silently.
    std::optional<std::string> text = parameterText(entry.value);
    if (!text) {
      return Error("Parameter \"{}\" has no text form", entry.key);
    }
    // The separator precedes each pair but the first: two pairs give a=1&b=2, and no parameters
    // give an empty string.
    if (!query.empty()) {
      query.push_back('&');
    }
    fmt::format_to(std::back_inserter(query), "{}={}", escapeUrlComponent(entry.key), escapeUrlComponent(*text));
  }
  return query;
}

// The returned list stays owned by this object and lives until the next call or the destructor, so
// the caller must not free it.
Result<curl_slist*> RequestContext::buildHeaderList(const Dictionary<std::string>& headers) {
  const Result<const CurlLibrary*> library = curlLibrary();
  if (!library) {
    return library.error();
  }
  const CurlLibrary& curl = **library;
  if (m_headerList != nullptr) {
    curl.slistFreeAll(m_headerList);
    m_headerList = nullptr;
  }
  m_headerLines.clear();
  for (const auto& entry : headers) {
    // All headers are checked before the first is appended, so a refusal leaves no partial list. A
    // colon in a name would shift the boundary: name "a:b" with value "c" would be read as name
    // "a" with value "b: c".
    if (entry.key.empty() || breaksFraming(entry.key) || entry.key.find(':') != std::string::npos ||
        breaksFraming(entry.value)) {
      m_headerLines.clear();
      return Error("Headers must not be CRLF terminated");
    }
    m_headerLines.push_back(fmt::format("{}: {}", entry.key, entry.value));
  }
  for (const std::string& line : m_headerLines) {
    // curl_slist_append returns null when out of memory and leaves the old list alone, so the
    // result is checked before it replaces m_headerList.
    curl_slist* extended = curl.slistAppend(m_headerList, line.c_str());
    FYRNE_ASSERT(extended != nullptr, "out of memory");
    m_headerList = extended;
  }
  return m_headerList;
}

// Needs a handle that is not null. The handle keeps a plain pointer to this object, which must
// stay at its address while the transfer runs.
void RequestContext::installCallbacks() {
  const CurlLibrary& curl = openedCurl();
  curl.setOption(m_handle, CURLOPT_WRITEFUNCTION, &RequestContext::writeCallback);
  curl.setOption(m_handle, CURLOPT_WRITEDATA, this);
  curl.setOption(m_handle, CURLOPT_HEADERFUNCTION, &RequestContext::headerCallback);
  curl.setOption(m_handle, CURLOPT_HEADERDATA, this);
  curl.setOption(m_handle, CURLOPT_NOPROGRESS, 0L);
}

bool RequestContext::destinationFailed() const noexcept {
  return m_destinationFailed || (m_destination != nullptr && m_destination->fail());
}

// A stream may hold bytes back and meet the write error only when flushed, so success is known
// only after this call.
bool RequestContext::flushDestination() {
  if (m_destination != nullptr && !m_destination->flush()) {
    m_destinationFailed = true;
  }
  return !destinationFailed();
}

bool RequestContext::actionCanceled() const {
  return m_action != nullptr && !m_action->shouldRun();
}

// Moves the headers and the body out instead of copying them, so it is to be called once, after
// the transfer. The downloaded size counts body bytes whether they went to memory or to the
// destination.
HttpResponse RequestContext::takeResponse() {
  HttpResponse response;
  response.statusCode = static_cast<HttpStatusCode>(static_cast<std::uint32_t>(m_status));
  response.headers = std::move(m_headers);
  response.body = std::move(m_body);
  response.downloadedSize = ByteSize(m_receivedBodyBytes);
  return response;
}

std::size_t RequestContext::writeCallback(char* data, std::size_t size, std::size_t count, void* context) {
  FYRNE_ASSERT(context != nullptr);
  FYRNE_ASSERT(size == 1);
  return static_cast<RequestContext*>(context)->onWrite(data, count);
}

std::size_t RequestContext::headerCallback(char* data, std::size_t size, std::size_t count, void* context) {
  FYRNE_ASSERT(context != nullptr);
  FYRNE_ASSERT(size == 1);
  return static_cast<RequestContext*>(context)->onHeader(std::string_view(data, count));
}

int RequestContext::progressCallback(void* context, curl_off_t downloadTotal, curl_off_t downloaded,
                                     curl_off_t uploadTotal, curl_off_t uploaded) {
  FYRNE_ASSERT(context != nullptr);
  return static_cast<RequestContext*>(context)->onProgress(downloadTotal, downloaded, uploadTotal, uploaded);
}

std::size_t RequestContext::onWrite(const char* data, std::size_t count) {
  const CurlLibrary& curl = openedCurl();
  if (actionCanceled()) {
    return 0;
  }
  // From here on onHeader() takes no line for a status line, so the trailer of a chunked body
  // cannot start a new response.
  m_bodyStarted = true;
  // An error page, such as a 404's, goes to m_body and leaves the destination untouched.
  if (m_destination != nullptr && m_status >= 200 && m_status <= 299) {
    if (!m_destinationPrepared) {
      if (!prepareDestination()) {
        return 0;
      }
      // The limit applies to the whole file, not to this answer: a 206 resumed at 1000 under a
      // limit of 1500 may bring 500 more bytes.
      m_fileBytes = m_status == 206 && m_rangeOffset ? *m_rangeOffset : 0;
    }
    if (!withinLimit(m_fileBytes, count, m_fileLimit, kFileSizeLimitPassed)) {
      return 0;
    }
    m_destination->write(data, static_cast<std::streamsize>(count));
    if (m_destination->fail()) {
      m_destinationFailed = true;
      return 0;
    }
    m_fileBytes += static_cast<long long>(count);
  } else {
    // No capacity yet marks the first chunk. libcurl gives -1 for an unknown length, and the body
    // then grows as it comes.
    if (m_body.capacity() == 0) {
      // An announced length past the limit stops the answer before any of it is held; one within
      // it is held in one allocation.
      curl_off_t announced = -1;
      curl.getInfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (announced > 0 && !withinLimit(0, static_cast<std::size_t>(announced), m_memoryLimit, kAnswerSizeLimitPassed)) {
        return 0;
      }
      if (announced > 0) {
        m_body.reserve(static_cast<std::size_t>(announced));
      }
    }
    if (!withinLimit(static_cast<long long>(m_body.size()), count, m_memoryLimit, kAnswerSizeLimitPassed)) {
      return 0;
    }
    // Grown by hand so that the capacity never passes the limit either.
    if (const std::size_t needed = m_body.size() + count; needed > m_body.capacity()) {
      // With 600 bytes held, 500 arriving, a capacity of 1000 and a limit of 1500, 1100 are
      // needed; doubling gives 2000, which is cut to 1500. The cut cannot go below what is needed,
      // since withinLimit() has just passed that amount.
      std::size_t capacity = std::max(needed, m_body.capacity() * 2);
      if (m_memoryLimit > 0) {
        capacity = std::min(capacity, static_cast<std::size_t>(m_memoryLimit));
      }
      m_body.reserve(capacity);
    }
    m_body.insert(m_body.end(), reinterpret_cast<const std::uint8_t*>(data),
                  reinterpret_cast<const std::uint8_t*>(data) + count);
  }
  m_receivedBodyBytes += static_cast<long long>(count);
  return count;
}

bool RequestContext::withinLimit(long long held, std::size_t count, long long limit, const ErrorCode& passed) {
  // A limit of 0 or less means none. Reaching the limit exactly is allowed: 900 held plus 100
  // passes under 1000, plus 101 does not.
  if (limit <= 0 || held + static_cast<long long>(count) <= limit) {
    return true;
  }
  m_failure = Error(passed, "{} of {} bytes", passed.text, limit);
  return false;
}

// Runs before the first body byte of a 2xx answer, when its status and headers are known.
bool RequestContext::prepareDestination() {
  m_destinationPrepared = true;
  if (m_rangeOffset && m_status == 206) {
    // The part must begin at the byte asked for: if 1000 was asked and the answer starts at 900,
    // appending it would repeat 100 bytes in the file.
    if (parseContentRangeStart(m_contentRange) != m_rangeOffset) {
      m_failure = Error("Unexpected range in response");
      return false;
    }
    // The file is being continued, so no validator is passed on for this answer.
    return true;
  }
  if (m_rangeOffset && m_status != 200) {
    // Neither the asked range nor the whole resource: nothing of it may reach the file.
    m_failure = Error("Unexpected range in response");
    return false;
  }
  if (m_rangeOffset) {
    // The server ignored the range, or the resource changed since the validator sent with it:
    // the whole resource comes, written from the start.
    m_destination.reset();
    // The old stream is already destroyed at this point, so the two are never open at the same
    // time.
    m_destination = m_reopen ? m_reopen() : nullptr;
    if (m_destination == nullptr || m_destination->fail()) {
      m_destination.reset();
      m_destinationFailed = true;
      return false;
    }
  }
  if (m_keepValidator) {
    // A weak tag may not validate a range; the time stamp then serves.
    const bool strongTag = !m_etag.empty() && !m_etag.starts_with("W/");
    // When the answer carried neither a strong tag nor a time stamp, the function receives an
    // empty text.
    m_keepValidator(strongTag ? m_etag : m_lastModified);
  }
  return true;
}

std::size_t RequestContext::onHeader(std::string_view line) {
  if (actionCanceled()) {
    return 0;
  }
  const bool blank = isHeaderEnd(line);
  if (m_atBlockStart && !blank && !m_bodyStarted) {
    if (std::optional<StatusLine> status = parseStatusLine(line)) {
      // A new response: a redirect's target, or the final answer after a 1xx.
      m_status = status->status;
      m_progress.statusCode = static_cast<HttpStatusCode>(static_cast<std::uint32_t>(m_status));
      // Values from a redirect or an interim answer must not be taken for those of the answer that
      // follows.
      m_contentRange.clear();
      m_etag.clear();
      m_lastModified.clear();
      m_atBlockStart = false;
      m_progress.receivedHeaderSize = ByteSize(m_progress.receivedHeaderSize.value + line.size());
      report(0.0f);
      return line.size();
    }
    // Once a status is known, another line at a block start, such as the trailer of a chunked body
    // without bytes, is read as an ordinary header below.
    if (m_status == 0) {
      return 0;  // the transfer must begin with a status line
    }
  }
  // A blank line closes the block, so the next line may be a status line again.
  m_atBlockStart = blank;
  if (!blank) {
    if (std::optional<HeaderLine> header = parseHeaderLine(line)) {
      if (header->name == "content-range") {
        m_contentRange = header->value;
      } else if (header->name == "etag") {
        m_etag = header->value;
      } else if (header->name == "last-modified") {
        m_lastModified = header->value;
      }
      if (m_loadHeaders) {
        // The value is moved only here, after the fields above have taken their copies.
        m_headers[unicode::toLower(header->name)] = std::move(header->value);
      }
    }
  }
  m_progress.receivedHeaderSize = ByteSize(m_progress.receivedHeaderSize.value + line.size());
  report(0.0f);
  return line.size();
}

int RequestContext::onProgress(curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                               curl_off_t uploaded) {
  const CurlLibrary& curl = openedCurl();
  double seconds = 0.0;
  // Any result other than 0 makes libcurl stop the transfer.
  if (curl.getInfo(m_handle, CURLINFO_TOTAL_TIME, &seconds) != CURLE_OK) {
    return 1;
  }
  // No average exists before time has passed. Afterwards 3000000 bytes in 2 seconds give 1500000.
  if (seconds > 0.0) {
    m_progress.averageDownloadBps = static_cast<std::uint64_t>(static_cast<double>(downloaded) / seconds);
    m_progress.averageUploadBps = static_cast<std::uint64_t>(static_cast<double>(uploaded) / seconds);
  }
  m_speed.sample(seconds, downloaded, uploaded);
  m_progress.momentaryDownloadBps = m_speed.downloadBps();
  m_progress.momentaryUploadBps = m_speed.uploadBps();
  // libcurl passes 0 for a total it does not know; the sizes reported before are then kept.
  if (downloadTotal > 0) {
    m_progress.downloadedSize = ByteSize(downloaded);
    m_progress.totalDownloadSize = ByteSize(downloadTotal);
  }
  if (uploadTotal > 0) {
    m_progress.uploadedSize = ByteSize(uploaded);
    m_progress.totalUploadSize = ByteSize(uploadTotal);
  }
  // The download's share takes precedence; the upload's is shown only while no download total is
  // known.
  if (downloadTotal > 0) {
    report(static_cast<float>(downloaded) / static_cast<float>(downloadTotal));
  } else if (uploadTotal > 0) {
    report(static_cast<float>(uploaded) / static_cast<float>(uploadTotal));
  }
  // libcurl calls for progress even when no data moves, so a cancel also takes effect on a stalled
  // transfer.
  return actionCanceled() ? 1 : 0;
}

void RequestContext::report(float fraction) {
  if (m_action != nullptr) {
    m_action->setProgress(fraction, Any(m_progress));
  }
}

// Built on the first call and kept until the program ends, with no action attached. All callers
// share its one handle, which is null if libcurl could not be had.
RequestContext& escapeContext() {
  static RequestContext context(nullptr);
  return context;
}

}  // namespace fyrne::net::detail
