#include "fyrne/vfs/detail/PatternMatch.h"

#include <string>
#include <utility>

#include "fyrne/Unicode.h"

namespace fyrne::vfs::detail {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

std::u32string decode(std::string_view text) {
  std::u32string codePoints;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != end;) {
    auto decoded = unicode::decodeUtf8CodePoint(p, end);
    codePoints.push_back(decoded.codePoint);
    p = decoded.next;
  }
  return codePoints;
}

char32_t upperLow16(char32_t codePoint) {
  const char32_t low = codePoint & 0xFFFF;
  const std::u32string upper = unicode::toUpper(low);
  return upper.size() == 1 ? upper.front() : low;
}

bool sameCodePoint(char32_t a, char32_t b, bool caseSensitive) {
  return a == b || (!caseSensitive && upperLow16(a) == upperLow16(b));
}

// Matches name[n...] against pattern[p...]. Outcomes are remembered per position pair, so
// patterns with many "*" stay polynomial.
class Matcher {
public:
  Matcher(std::u32string name, std::u32string pattern, bool caseSensitive)
      : m_name(std::move(name)),
        m_pattern(std::move(pattern)),
        m_caseSensitive(caseSensitive),
        m_memo((m_name.size() + 1) * (m_pattern.size() + 1), kUnknown) {}

  bool match(std::size_t n, std::size_t p) {
    signed char& memo = m_memo[n * (m_pattern.size() + 1) + p];
    if (memo == kUnknown) {
      memo = compute(n, p) ? 1 : 0;
    }
    return memo == 1;
  }

private:
  static constexpr signed char kUnknown = -1;

  bool compute(std::size_t n, std::size_t p) {
    while (p < m_pattern.size()) {
      const char32_t c = m_pattern[p];
      if (c == U'*') {
        if (p + 1 == m_pattern.size()) {
          return true;
        }
        // The rest of the pattern against every non-empty tail, shortest skip first.
        for (std::size_t start = n; start < m_name.size(); ++start) {
          if (match(start, p + 1)) {
            return true;
          }
        }
        return false;
      }
      if (n == m_name.size()) {
        return false;
      }
      if (c != U'?' && !sameCodePoint(c, m_name[n], m_caseSensitive)) {
        return false;
      }
      ++n;
      ++p;
    }
    return n == m_name.size();
  }

  std::u32string m_name;
  std::u32string m_pattern;
  bool m_caseSensitive;
  std::vector<signed char> m_memo;
};

}  // namespace

std::vector<std::string_view> splitPatternList(std::string_view list) {
  std::vector<std::string_view> pieces;
  if (list.empty()) {
    return pieces;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t separator = list.find(';', start);
    std::string_view piece = list.substr(start, separator == std::string_view::npos ? std::string_view::npos
                                                                                    : separator - start);
    const std::size_t first = piece.find_first_not_of(kBlanks);
    piece = first == std::string_view::npos ? std::string_view()
                                            : piece.substr(first, piece.find_last_not_of(kBlanks) - first + 1);
    pieces.push_back(piece);
    if (separator == std::string_view::npos) {
      return pieces;
    }
    start = separator + 1;
  }
}

bool matchesPattern(std::string_view name, std::string_view pattern, bool caseSensitive) {
  if (pattern.empty()) {
    return false;
  }
  return Matcher(decode(name), decode(pattern), caseSensitive).match(0, 0);
}

bool matchesAnyPattern(std::string_view name, const std::vector<std::string_view>& pieces, bool caseSensitive) {
  for (std::string_view piece : pieces) {
    if (matchesPattern(name, piece, caseSensitive)) {
      return true;
    }
  }
  return false;
}

}  // namespace fyrne::vfs::detail
