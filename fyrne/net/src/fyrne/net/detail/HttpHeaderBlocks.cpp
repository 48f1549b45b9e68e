/*
 * Sorts the header lines of one transfer into blocks: a status line opens a block and clears what
 * the previous one announced, the lines after it fill the block in, and a blank line closes it and
 * decides whether the answer was final.
 */
#include "HttpHeaderBlocks.h"

#include "../HttpLineParser.h"

namespace fyrne::net::detail {
namespace {

bool isBlankLine(std::string_view line) noexcept {
  return line.find_first_not_of("\r\n") == std::string_view::npos;
}

}  // namespace

HttpHeaderBlocks::Line HttpHeaderBlocks::take(std::string_view line) {
  if (m_blockStart) {
    const std::optional<StatusLine> status = parseStatusLine(line);
    if (!status) {
      // After the final answer's headers, libcurl hands over the trailer of a chunked body
      // (header lines and a blank line) the same way.
      return m_finalHeaders ? Line::kTaken : Line::kRefused;
    }
    m_statusCode = status->status;
    m_blockStart = false;
    m_blockRedirects = false;
    // A length announced by a redirect must not pass for that of its target.
    m_blockLength.reset();
    return Line::kTaken;
  }
  if (isBlankLine(line)) {
    m_blockStart = true;
    const bool interim = m_statusCode < 200;
    // A 3xx counts as a redirect only with a Location line; a 302 without one ends as the final
    // answer.
    const bool redirect = m_statusCode >= 300 && m_statusCode < 400 && m_blockRedirects;
    if (interim || redirect) {
      return Line::kTaken;
    }
    m_finalHeaders = true;
    return Line::kFinalEnded;
  }
  const std::optional<HeaderLine> header = parseHeaderLine(line);
  if (!header) {
    return Line::kTaken;
  }
  if (header->name == "content-length" && m_statusCode == 200) {
    m_blockLength = parseContentLength(header->value);
  } else if (header->name == "content-range" && m_statusCode == 206) {
    m_blockLength = parseContentRangeTotal(header->value);
  } else if (header->name == "location") {
    m_blockRedirects = true;
  }
  return Line::kTaken;
}

}  // namespace fyrne::net::detail
