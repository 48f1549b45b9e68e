#pragma once

#include <optional>
#include <string_view>

namespace fyrne::net::detail {

// The header blocks of one transfer as libcurl hands them to a header callback, one line with
// its line end at a time: interim (1xx) answers and redirects, then the final answer, and after
// a chunked body its trailer. Follows the status of the latest block and the resource length
// that block announces; trailer lines change neither.
class HttpHeaderBlocks {
public:
  // What one line did.
  enum class Line {
    kRefused,     // no status line where a block begins, before the final answer: the transfer stops
    kTaken,
    kFinalEnded,  // the blank line that ends a final answer's block (neither 1xx nor a redirect)
  };

  Line take(std::string_view line);

  // The status of the latest block; 0 before the first.
  int statusCode() const noexcept { return m_statusCode; }
  // Whether a final answer's block has ended.
  bool finalHeaders() const noexcept { return m_finalHeaders; }
  // The whole length of the resource that the latest block announced: a 200's Content-Length
  // or the total of a 206's Content-Range.
  std::optional<long long> announcedLength() const noexcept { return m_blockLength; }

private:
  int m_statusCode = 0;
  bool m_blockStart = true;
  bool m_blockRedirects = false;
  std::optional<long long> m_blockLength;
  bool m_finalHeaders = false;
};

}  // namespace fyrne::net::detail
