#pragma once

#include <curl/curl.h>

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "HttpHeaderBlocks.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/net/CacheFileState.h"

namespace fyrne::net::detail {

// The read side of a stream over one web resource. One easy handle, driven by a multi handle
// on the reading thread, delivers the bytes; the get area is the buffer curl wrote into.
// Given a cache stream and a cache entry, every byte delivered from the start of the resource
// is copied into the cache stream and the entry follows the download.
class HttpStreamBuffer : public std::streambuf {
public:
  HttpStreamBuffer(std::string url, std::unique_ptr<std::ostream> cacheStream,
                   std::optional<ComponentHandle<CacheFileState>> cacheHandle);
  ~HttpStreamBuffer() override;
  HttpStreamBuffer(const HttpStreamBuffer&) = delete;
  HttpStreamBuffer& operator=(const HttpStreamBuffer&) = delete;

  // Starts a transfer that begins at the offset; false when the request cannot be set up.
  bool open(long long offset);
  // Ends the current transfer and gives up the cache entry.
  void close();
  // Moves past the consumed buffer and waits for the next bytes; their count, 0 at the end.
  // Throws std::ios_base::failure when the transfer failed.
  long long fill();
  // The resource's length, waiting for the final answer's headers when they are not in yet
  // (the body bytes that come with them stay unread); none when the answer has no length.
  std::optional<long long> length();
  // The offset just past the last byte received: for a transfer from the start that was read
  // without seeks, how many bytes it delivered, each also written to the cache stream.
  long long delivered() const noexcept { return m_position + static_cast<long long>(m_buffer.size()); }
  // Whether the cache stream still receives the bytes (false once it failed or was given up).
  bool copying() const noexcept { return m_cacheStream != nullptr; }

protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;
  int sync() override;

private:
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self);

  enum class End { kRunning, kComplete, kFailed };

  long long currentPosition() const noexcept;
  // Runs the multi handle once and polls it until bytes are buffered, the final response's
  // headers are in (when `untilHeaders`), or the transfer ends. Keeps the unread bytes.
  void pump(bool untilHeaders);
  // Closes the transfer and places the position at or beyond the end, where reads give
  // end-of-file without a request.
  void parkAt(long long position);
  pos_type moveTo(long long target);
  // Runs when the final answer's headers are in, before its first body byte.
  void finalHeadersEnded();
  void copyToCache(const char* data, std::size_t count);
  void setEntryField(std::string_view field, Any value);
  void giveUpCache();
  // "HTTP stream read failed" with the transfer's error or the server's error status.
  std::string failureText() const;
  [[noreturn]] void fail(const std::string& message);

  std::string m_url;
  CURL* m_curl = nullptr;
  CURLM* m_curlM = nullptr;
  curl_slist* m_headerList = nullptr;
  std::vector<char> m_buffer;
  int m_multiCode = 0;
  std::optional<long long> m_contentLength;
  long long m_position = 0;
  std::unique_ptr<std::ostream> m_cacheStream;
  std::optional<ComponentHandle<CacheFileState>> m_cacheHandle;

  // The offset the current transfer asked for, and how many leading bytes of a 200 answer
  // (which ignored the range) are still to be dropped.
  long long m_requestOffset = 0;
  long long m_skip = 0;
  HttpHeaderBlocks m_headers;
  CURLcode m_result = CURLE_OK;
  End m_end = End::kRunning;
};

// The stream over an HttpStreamBuffer, which it owns as its base.
class HttpInputStream : private virtual HttpStreamBuffer, public std::istream {
public:
  HttpInputStream(std::string url, std::unique_ptr<std::ostream> cacheStream,
                  std::optional<ComponentHandle<CacheFileState>> cacheHandle);
};

}  // namespace fyrne::net::detail
