// A document of ours that one thread rewrites while another parses it into an SVG picture:
// librsvg's copying of it is left unchecked (its own races are suppressed whole), so SvgPicture
// tells the sanitizer of its read, and the race must be reported there.

#include <cstddef>
#include <string_view>
#include <thread>

#include "fyrne/gfx/SvgPicture.h"

namespace {

char g_document[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8"/></svg>)";

// Byte by byte: gcc expands a short memcpy of constants into stores it leaves uninstrumented.
[[gnu::noinline]] void rewritesTheDocumentWhileItIsParsed() {
  for (std::size_t i = 5; i < 10; ++i) {
    g_document[i] = static_cast<char>(g_document[i] - 'a' + 'A');
  }
}

}  // namespace

int main() {
  std::thread writer(rewritesTheDocumentWhileItIsParsed);
  (void)fyrne::gfx::SvgPicture::load(std::string_view(g_document, sizeof g_document - 1));
  writer.join();
  return 0;
}
