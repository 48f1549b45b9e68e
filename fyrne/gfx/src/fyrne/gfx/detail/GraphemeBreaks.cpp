#include "fyrne/gfx/detail/GraphemeBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>

namespace fyrne::gfx::detail {

GraphemeBreaks::~GraphemeBreaks() {
  if (m_iterator != nullptr) {
    ubrk_close(m_iterator);
  }
  if (m_text != nullptr) {
    utext_close(m_text);
  }
}

std::size_t GraphemeBreaks::boundaryAtOrBefore(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  if (offset == 0 || offset == text.size() || m_failed) {
    return offset;
  }
  UErrorCode status = U_ZERO_ERROR;
  if (m_iterator == nullptr) {
    m_iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      // Without ICU's data every code point counts as a character of its own.
      m_failed = true;
      return offset;
    }
  }
  // Native indexes of a UTF-8 text are its byte offsets.
  m_text = utext_openUTF8(m_text, text.data(), static_cast<std::int64_t>(text.size()), &status);
  ubrk_setUText(m_iterator, m_text, &status);
  if (U_FAILURE(status)) {
    m_failed = true;
    return offset;
  }
  if (ubrk_isBoundary(m_iterator, static_cast<std::int32_t>(offset)) != 0) {
    return offset;
  }
  const std::int32_t before = ubrk_preceding(m_iterator, static_cast<std::int32_t>(offset));
  return before == UBRK_DONE ? 0 : static_cast<std::size_t>(before);
}

}  // namespace fyrne::gfx::detail
