// The header lines of one HTTP stream transfer as libcurl hands them over, one line at a time
// (the input is cut after each line feed): interim answers, redirects with their Location, then
// the final answer with the length it announces, then perhaps a chunked body's trailer. Before
// the final answer a block begins with a status line or the transfer stops; after it nothing
// stops the transfer (a trailer once did). A final block's end comes with a status of at least
// 200, and once the final headers are in they stay in; an announced length is never negative
// and comes only from a 200 or a 206.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Check.h"
#include "fyrne/net/detail/HttpHeaderBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fyrne::net::detail::HttpHeaderBlocks;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  HttpHeaderBlocks blocks;
  bool blockMayBegin = true;
  while (!rest.empty()) {
    const std::size_t feed = rest.find('\n');
    const std::size_t length = feed == std::string_view::npos ? rest.size() : feed + 1;
    const std::string_view line = rest.substr(0, length);
    rest.remove_prefix(length);

    const bool wasFinal = blocks.finalHeaders();
    const HttpHeaderBlocks::Line taken = blocks.take(line);
    if (taken == HttpHeaderBlocks::Line::kRefused) {
      fuzzing::check(blockMayBegin && !wasFinal && !blocks.finalHeaders());
      break;
    }
    fuzzing::check(blocks.statusCode() >= 0);
    fuzzing::check(!wasFinal || blocks.finalHeaders());
    if (taken == HttpHeaderBlocks::Line::kFinalEnded) {
      fuzzing::check(blocks.finalHeaders() && blocks.statusCode() >= 200);
    }
    if (const std::optional<long long> announced = blocks.announcedLength()) {
      fuzzing::check(*announced >= 0);
      fuzzing::check(blocks.statusCode() == 200 || blocks.statusCode() == 206);
    }
    // A blank line (only CR and LF) ends a block; the next line must begin one.
    blockMayBegin = line.find_first_not_of("\r\n") == std::string_view::npos;
  }
  return 0;
}
