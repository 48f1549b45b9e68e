#include "app/actions/catalog/detail/TextFilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/Unicode.h"

namespace qeth::app::actions::detail {
namespace {

// The longest text lowered on the stack for the bytewise search; longer ones take the general
// caseless search.
constexpr std::size_t kLoweredCapacity = 256;

// A text with its ASCII lower-case form when it has one.
struct SearchedText {
  std::string_view text;
  std::string_view asciiLower;  // empty unless `text` is ASCII (and not longer than the buffer)
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Writes the lower-case form of an ASCII text to `out`, eight bytes at a time; false (with `out`
// unspecified) when a byte is not ASCII.
bool lowerAsciiInto(std::string_view text, char* out) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    if ((word & kHigh) != 0) {
      return false;
    }
    // Every byte is below 0x80, so no sum carries into the next byte: a byte's high bit says
    // whether it is at least 'A', and whether it is above 'Z'.
    const std::uint64_t atLeastA = word + kOnes * std::uint64_t{0x80 - 'A'};
    const std::uint64_t aboveZ = word + kOnes * std::uint64_t{0x80 - 'Z' - 1};
    word |= ((atLeastA & ~aboveZ) & kHigh) >> 2;  // 0x20 on the letters A-Z
    std::memcpy(out + i, &word, 8);
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      return false;
    }
    out[i] = lowerAscii(text[i]);
  }
  return true;
}

}  // namespace

TextFilter::TextFilter(std::string_view text) {
  if (fyrne::Result<common::SearchQuery> parsed = common::parseSearchQuery(text)) {
    m_included = termsOf(std::move(parsed->included));
    m_excluded = termsOf(std::move(parsed->excluded));
  }
}

std::vector<TextFilter::Term> TextFilter::termsOf(std::vector<std::string>&& texts) {
  std::vector<Term> terms;
  terms.reserve(texts.size());
  for (std::string& text : texts) {
    Term term;
    term.asciiLower.resize(text.size());
    if (!lowerAsciiInto(text, term.asciiLower.data())) {
      term.asciiLower.clear();
    }
    term.text = std::move(text);
    terms.push_back(std::move(term));
  }
  return terms;
}

bool TextFilter::passes(std::initializer_list<std::string_view> texts) const {
  if (passesAll()) {
    return true;
  }
  FYRNE_ASSERT(texts.size() <= kMaxTexts);
  // Each text is lowered once for all terms.
  std::array<std::array<char, kLoweredCapacity>, kMaxTexts> buffers;
  std::array<SearchedText, kMaxTexts> searched{};
  std::size_t count = 0;
  for (const std::string_view text : texts) {
    if (text.empty()) {
      continue;  // contains nothing
    }
    SearchedText& entry = searched[count];
    entry.text = text;
    if (char* lowered = buffers[count].data(); text.size() <= kLoweredCapacity && lowerAsciiInto(text, lowered)) {
      entry.asciiLower = std::string_view(lowered, text.size());
    }
    ++count;
  }
  const auto occurs = [&](const Term& term) {
    return std::any_of(searched.begin(), searched.begin() + static_cast<std::ptrdiff_t>(count),
                       [&term](const SearchedText& text) {
                         if (!text.asciiLower.empty() && !term.asciiLower.empty()) {
                           return text.asciiLower.find(term.asciiLower) != std::string_view::npos;
                         }
                         std::size_t start = 0;
                         std::size_t end = 0;
                         return fyrne::unicode::searchNoCase(text.text, term.text, start, end);
                       });
  };
  return std::none_of(m_excluded.begin(), m_excluded.end(), occurs) &&
         std::all_of(m_included.begin(), m_included.end(), occurs);
}

}  // namespace qeth::app::actions::detail
