/*
 * Turns a curl transfer into a stream buffer that pulls: a read that finds the get area used up
 * drives the multi handle on the calling thread until the write callback has appended bytes, then
 * exposes them. A seek drops the transfer and opens another with a Range header, or parks without
 * a request when the target lies at or past the known length. The cache copy is made in the write
 * callback and belongs to one transfer, so a seek that restarts or parks gives it up.
 */
#include "HttpStreamBuffer.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "CurlLibrary.h"
#include "TransferOptions.h"
#include "fyrne/Assert.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/HttpInputStream.h"

namespace fyrne::net::detail {
namespace {

constexpr long kConnectTimeoutMs = 10000;
constexpr int kPollTimeoutMs = 10000;
constexpr int kRangeNotSatisfiable = 416;

}  // namespace

HttpStreamBuffer::HttpStreamBuffer(std::string url, std::unique_ptr<std::ostream> cacheStream,
                                   std::optional<ComponentHandle<CacheFileState>> cacheHandle)
    : m_url(std::move(url)), m_cacheStream(std::move(cacheStream)), m_cacheHandle(std::move(cacheHandle)) {}

HttpStreamBuffer::~HttpStreamBuffer() {
  close();
}

bool HttpStreamBuffer::open(long long offset) {
  m_buffer.clear();
  m_position = 0;
  m_multiCode = 0;
  setg(nullptr, nullptr, nullptr);
  // Kept for finalHeadersEnded(), which needs it when the server ignores the range.
  m_requestOffset = std::max(offset, 0LL);
  m_skip = 0;
  m_headers = {};
  m_result = CURLE_OK;
  m_end = End::kRunning;

  const Result<const CurlLibrary*> library = curlLibrary();
  m_curl = library ? (*library)->easyInit() : nullptr;
  if (m_curl == nullptr) {
    close();
    return false;
  }
  const CurlLibrary& curl = **library;
  // The search resumes three characters on, just past the inserted %20. The change is made in
  // m_url itself, so a later open() finds no blanks left.
  for (std::size_t blank = m_url.find(' '); blank != std::string::npos; blank = m_url.find(' ', blank + 3)) {
    m_url.replace(blank, 1, "%20");
  }
  curl.setOption(m_curl, CURLOPT_URL, m_url.c_str());
  curl.setOption(m_curl, CURLOPT_WRITEFUNCTION, &HttpStreamBuffer::onData);
  curl.setOption(m_curl, CURLOPT_WRITEDATA, this);
  curl.setOption(m_curl, CURLOPT_HEADERFUNCTION, &HttpStreamBuffer::onHeader);
  curl.setOption(m_curl, CURLOPT_HEADERDATA, this);
  curl.setOption(m_curl, CURLOPT_NOPROGRESS, 1L);
  // Zero lifts the limit on total time: the transfer lasts as long as the reader keeps pulling.
  curl.setOption(m_curl, CURLOPT_TIMEOUT_MS, 0L);
  curl.setOption(m_curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl.setOption(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
  applyCommonOptions(m_curl, m_url);
  applyLowSpeedRule(m_curl);
  // An offset of 1000 sends "Range: bytes=1000-", all from that byte on. libcurl does not copy the
  // list, so it stays allocated until close().
  if (offset > 0) {
    m_headerList = curl.slistAppend(nullptr, fmt::format("Range: bytes={}-", offset).c_str());
    curl.setOption(m_curl, CURLOPT_HTTPHEADER, m_headerList);
  }
  m_curlM = curl.multiInit();
  FYRNE_ASSERT(m_curlM != nullptr, "curl_multi_init failed");
  m_multiCode = curl.multiAddHandle(m_curlM, m_curl);
  if (m_multiCode != CURLM_OK) {
    close();
    return false;
  }
  return true;
}

// Each pointer is set to null once released, so a second call, such as the destructor's after a
// failed open(), finds nothing left to free.
void HttpStreamBuffer::close() {
  // Handles and lists exist only once the library is open.
  if (m_curlM != nullptr || m_curl != nullptr || m_headerList != nullptr) {
    const CurlLibrary& curl = openedCurl();
    if (m_curlM != nullptr) {
      if (m_curl != nullptr) {
        // libcurl wants an easy handle taken out of its multi handle before it is cleaned up.
        curl.multiRemoveHandle(m_curlM, m_curl);
      }
      curl.multiCleanup(m_curlM);
      m_curlM = nullptr;
    }
    curl.slistFreeAll(m_headerList);
    m_headerList = nullptr;
    if (m_curl != nullptr) {
      curl.easyCleanup(m_curl);
      m_curl = nullptr;
    }
  }
  giveUpCache();
}

// The stream goes first, so the entry stops saying "downloading" only when nothing writes any
// more. Once both are gone, further calls do nothing.
void HttpStreamBuffer::giveUpCache() {
  m_cacheStream.reset();
  if (m_cacheHandle) {
    setEntryField("downloading", Any(false));
    m_cacheHandle.reset();
  }
}

void HttpStreamBuffer::setEntryField(std::string_view field, Any value) {
  (void)m_cacheHandle->setField(typeInfo<CacheFileState>().getField(field), std::move(value));
}

// A curl error takes precedence over the status: a broken connection gives libcurl's text, while a
// 404 that was received in full gives "HTTP stream read failed: HTTP 404".
std::string HttpStreamBuffer::failureText() const {
  if (m_result != CURLE_OK) {
    return fmt::format("HTTP stream read failed: {}", openedCurl().easyStrerror(m_result));
  }
  if (const int status = m_headers.statusCode(); status >= 400) {
    return fmt::format("HTTP stream read failed: HTTP {}", status);
  }
  return "HTTP stream read failed";
}

// Gives up the cache before throwing, so the entry does not stay marked as downloading. The read
// functions of std::istream catch the exception and set badbit, rethrowing it only if the caller
// enabled exceptions for that bit.
void HttpStreamBuffer::fail(const std::string& message) {
  giveUpCache();
  m_end = End::kFailed;
  throw std::ios_base::failure(message, std::make_error_code(std::io_errc::stream));
}

std::size_t HttpStreamBuffer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* buffer = static_cast<HttpStreamBuffer*>(self);
  FYRNE_ASSERT(buffer != nullptr && size == 1);
  switch (buffer->m_headers.take(std::string_view(data, count))) {
    case HttpHeaderBlocks::Line::kRefused:
      // A count other than the one passed in makes libcurl stop the transfer with a write error.
      return 0;
    case HttpHeaderBlocks::Line::kFinalEnded:
      buffer->finalHeadersEnded();
      break;
    case HttpHeaderBlocks::Line::kTaken:
      break;
  }
  return count;
}

void HttpStreamBuffer::finalHeadersEnded() {
  // The first length learned is kept. open() does not clear it, so later seeks can be checked
  // against it without a new request.
  if (!m_contentLength) {
    m_contentLength = m_headers.announcedLength();
  }
  // A server that ignored the range sends the resource from its start.
  if (m_headers.statusCode() == 200) {
    m_skip = m_requestOffset;
  }
}

std::size_t HttpStreamBuffer::onData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* buffer = static_cast<HttpStreamBuffer*>(self);
  FYRNE_ASSERT(buffer != nullptr && size == 1);
  if (buffer->m_headers.statusCode() == kRangeNotSatisfiable) {
    return count;  // the position lies at or past the end: the error page is no data
  }
  std::size_t skipped = 0;
  if (buffer->m_skip > 0) {
    // With 500 bytes to drop and chunks of 300, the first chunk is dropped whole and leaves 200;
    // the second loses its first 200 and delivers the last 100.
    skipped = static_cast<std::size_t>(std::min(buffer->m_skip, static_cast<long long>(count)));
    buffer->m_skip -= static_cast<long long>(skipped);
  }
  buffer->m_buffer.insert(buffer->m_buffer.end(), data + skipped, data + count);
  buffer->copyToCache(data + skipped, count - skipped);
  return count;
}

void HttpStreamBuffer::copyToCache(const char* data, std::size_t count) {
  if (!m_cacheStream || count == 0) {
    return;
  }
  // Flushed at once: the copy is read back while the transfer goes on.
  m_cacheStream->write(data, static_cast<std::streamsize>(count));
  m_cacheStream->flush();
  if (!m_cacheStream->good()) {
    // A full volume: the reader keeps getting the resource, the entry stays incomplete.
    giveUpCache();
  }
}

void HttpStreamBuffer::pump(bool untilHeaders) {
  if (m_curlM == nullptr) {
    return;
  }
  const CurlLibrary& curl = openedCurl();
  // Bytes that length() left unread are still in the buffer, so only growth beyond this size
  // counts as new data.
  const std::size_t kept = m_buffer.size();
  for (;;) {
    int running = 0;
    m_multiCode = curl.multiPerform(m_curlM, &running);
    int left = 0;
    while (CURLMsg* message = curl.multiInfoRead(m_curlM, &left)) {
      if (message->msg == CURLMSG_DONE) {
        m_result = message->data.result;
        // kComplete says only that the transfer is over; whether it went well is in m_result,
        // which fill() checks.
        m_end = End::kComplete;
      }
    }
    if (m_multiCode != CURLM_OK || running == 0) {
      if (running == 0 && m_end == End::kRunning) {
        m_end = End::kComplete;
      }
      return;
    }
    if (untilHeaders ? m_headers.finalHeaders() : m_buffer.size() > kept) {
      return;
    }
    // A poll that runs out after 10 seconds is no error: the loop performs again, which also lets
    // libcurl apply its own time limits.
    m_multiCode = curl.multiPoll(m_curlM, nullptr, 0, kPollTimeoutMs, nullptr);
    if (m_multiCode != CURLM_OK) {
      return;
    }
  }
}

long long HttpStreamBuffer::fill() {
  if (m_cacheHandle) {
    setEntryField("lastAccessed", Any(TimePoint(std::chrono::system_clock::now())));
  }
  // currentPosition() adds the get area's offset to m_position, so the two change together: after
  // 4096 bytes read from the start, m_position becomes 4096 and the offset 0.
  m_position += static_cast<long long>(m_buffer.size());
  m_buffer.clear();
  setg(nullptr, nullptr, nullptr);
  // A failed stream throws again on each further read instead of passing for one that has ended.
  if (m_end == End::kFailed) {
    fail(failureText());
  }
  if (m_end == End::kRunning) {
    pump(false);
  }
  if (m_multiCode != CURLM_OK) {
    fail("HTTP stream read failed due to an internal error");
  }
  const auto n = static_cast<long long>(m_buffer.size());
  // Bytes that arrive together with the end are handed out first; the next call finds the buffer
  // empty and settles the outcome here. After parkAt() there is no multi handle, and the empty
  // buffer is a plain end.
  if (n == 0 && m_end == End::kComplete && m_curlM != nullptr) {
    const int status = m_headers.statusCode();
    const bool errorStatus = status >= 400 && status != kRangeNotSatisfiable;
    // Status 0 means that the transfer ended without a single status line.
    if (m_result != CURLE_OK || status == 0 || errorStatus) {
      fail(failureText());
    }
    // The entry becomes complete only here, after a transfer read to its end without error, and
    // only if the last flush succeeded. Its size is taken from the stream's write position.
    if (m_cacheHandle && m_cacheStream && status != kRangeNotSatisfiable) {
      m_cacheStream->flush();
      if (m_cacheStream->good()) {
        const auto written = static_cast<unsigned long long>(static_cast<long long>(m_cacheStream->tellp()));
        setEntryField("size", Any(written));
        setEntryField("complete", Any(true));
      }
    }
    giveUpCache();
    return 0;
  }
  setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
  return n;
}

long long HttpStreamBuffer::currentPosition() const noexcept {
  return m_position + static_cast<long long>(gptr() - eback());
}

HttpStreamBuffer::int_type HttpStreamBuffer::underflow() {
  // to_int_type keeps a data byte of 0xFF apart from eof.
  if (gptr() < egptr()) {
    return traits_type::to_int_type(*gptr());
  }
  if (fill() == 0) {
    return traits_type::eof();
  }
  return traits_type::to_int_type(*gptr());
}

// With m_end at kComplete and no multi handle, the next fill() neither pumps nor judges an outcome
// and returns 0.
void HttpStreamBuffer::parkAt(long long position) {
  close();
  m_buffer.clear();
  setg(nullptr, nullptr, nullptr);
  m_position = position;
  m_end = End::kComplete;
}

HttpStreamBuffer::pos_type HttpStreamBuffer::moveTo(long long target) {
  if (target < 0) {
    return pos_type(off_type(-1));
  }
  // tellg() arrives here as a seek by 0 from the current position and must not disturb the
  // transfer or the cache copy.
  if (target == currentPosition()) {
    return pos_type(target);
  }
  if (m_contentLength && target >= *m_contentLength) {
    parkAt(target);
    return pos_type(target);
  }
  // open() overwrites the handle pointers without freeing them, so the old transfer has to be
  // closed first.
  close();
  if (!open(target)) {
    return pos_type(off_type(-1));
  }
  // open() set the position to 0, but the first byte delivered will be the one at the target.
  m_position = target;
  return pos_type(target);
}

HttpStreamBuffer::pos_type HttpStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode) {
  if (direction == std::ios_base::beg) {
    return moveTo(offset);
  }
  if (direction == std::ios_base::cur) {
    return moveTo(currentPosition() + offset);
  }
  const std::optional<long long> total = length();
  if (!total) {
    return pos_type(off_type(-1));
  }
  // Seeking past the end stops at the end: with a length of 1000, an offset of 5 gives 1000, while
  // -200 goes on to moveTo(800).
  if (offset >= 0) {
    parkAt(*total);
    return pos_type(*total);
  }
  return moveTo(*total + offset);
}

std::optional<long long> HttpStreamBuffer::length() {
  if (!m_contentLength && m_end == End::kRunning && !m_headers.finalHeaders()) {
    // Learn the length from the headers without giving up the unread bytes.
    const auto consumed = gptr() - eback();
    pump(true);
    setg(m_buffer.data(), m_buffer.data() + consumed, m_buffer.data() + m_buffer.size());
  }
  return m_contentLength;
}

HttpStreamBuffer::pos_type HttpStreamBuffer::seekpos(pos_type position, std::ios_base::openmode) {
  return moveTo(off_type(position));
}

// Moves no data; it reports a failure known so far, which std::istream::sync() turns into badbit.
// A 416 is left out because it only means that the position lies at or past the end.
int HttpStreamBuffer::sync() {
  const int status = m_headers.statusCode();
  const bool errorStatus = status >= 400 && status != kRangeNotSatisfiable;
  if (m_multiCode != CURLM_OK || m_end == End::kFailed || m_result != CURLE_OK || errorStatus) {
    return -1;
  }
  return 0;
}

// The buffer is a virtual base and is therefore built before std::istream receives its pointer. A
// failed open() shows as failbit, not as an exception.
HttpInputStream::HttpInputStream(std::string url, std::unique_ptr<std::ostream> cacheStream,
                                 std::optional<ComponentHandle<CacheFileState>> cacheHandle)
    : HttpStreamBuffer(std::move(url), std::move(cacheStream), std::move(cacheHandle)),
      std::istream(static_cast<std::streambuf*>(this)) {
  if (!HttpStreamBuffer::open(0)) {
    setstate(std::ios_base::failbit);
  }
}

}  // namespace fyrne::net::detail

namespace fyrne::net {

std::unique_ptr<std::istream> makeHttpInputStream(std::string url) {
  return std::make_unique<detail::HttpInputStream>(std::move(url), nullptr, std::nullopt);
}

}  // namespace fyrne::net
