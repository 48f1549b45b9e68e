#include "fyrne/Unicode.h"
#include "fyrne/Utf8Encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "fyrne/detail/UnicodeTables.h"

namespace fyrne::unicode {
namespace {

namespace tables = fyrne::unicode::detail;

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kGraphemeJoiner = 0x034F;
constexpr char32_t kGreekCapitalSigma = 0x03A3;
constexpr char32_t kGreekSmallSigma = 0x03C3;
constexpr char32_t kGreekFinalSigma = 0x03C2;
constexpr char32_t kCapitalIWithDotAbove = 0x0130;
constexpr char32_t kCombiningDotAbove = 0x0307;

// The stream-safe limit: no more than this many non-starters in a row.
constexpr int kMaxNonStarters = 30;

// Hangul syllables are composed and decomposed arithmetically.
constexpr char32_t kHangulSBase = 0xAC00;
constexpr char32_t kHangulLBase = 0x1100;
constexpr char32_t kHangulVBase = 0x1161;
constexpr char32_t kHangulTBase = 0x11A7;
constexpr char32_t kHangulLCount = 19;
constexpr char32_t kHangulVCount = 21;
constexpr char32_t kHangulTCount = 28;
constexpr char32_t kHangulNCount = kHangulVCount * kHangulTCount;
constexpr char32_t kHangulSCount = kHangulLCount * kHangulNCount;

bool isSurrogate(char32_t cp) noexcept { return cp >= 0xD800 && cp <= 0xDFFF; }

// Reserves `units * factor` bytes, or throws std::bad_alloc when that size cannot exist.
void reserveWorstCase(std::string& out, std::size_t units, std::size_t factor) {
  if (units > out.max_size() / factor) {
    throw std::bad_alloc();
  }
  out.reserve(units * factor);
}

// Drops the spare capacity left by the worst-case reservation.
void releaseSpare(std::string& out) { out.shrink_to_fit(); }

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, encodeUtf8(std::u32string_view(&cp, 1), bytes));
}

// Walks a text code point by code point.
class Utf8Reader {
public:
  explicit Utf8Reader(std::string_view text) noexcept
      : m_begin(text.data()), m_position(text.data()), m_end(text.data() + text.size()) {}

  bool atEnd() const noexcept { return m_position == m_end; }
  std::size_t offset() const noexcept { return static_cast<std::size_t>(m_position - m_begin); }
  char32_t next() noexcept {
    auto decoded = decodeUtf8CodePoint(m_position, m_end);
    m_position = decoded.next;
    return decoded.codePoint;
  }

private:
  const char* m_begin;
  const char* m_position;
  const char* m_end;
};

const tables::CaseRecord& caseOf(char32_t cp) noexcept {
  return tables::caseRecordOf(cp > kMaxCodePoint ? kReplacementCharacter : cp);
}

char32_t simpleFold(char32_t cp) noexcept {
  return static_cast<char32_t>(static_cast<std::int32_t>(cp) + caseOf(cp).foldDelta);
}

bool isAscii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiFold(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads a text as its stream of case-folded code points: the full folding where a code point
// has one, then the simple folding of every code point yielded.
class FoldReader {
public:
  explicit FoldReader(std::string_view text) noexcept : m_reader(text) {}

  // False when the text has run out and nothing is pending.
  bool next(char32_t& out) noexcept {
    if (m_pendingIndex == m_pendingCount) {
      if (m_reader.atEnd()) {
        return false;
      }
      char32_t cp = m_reader.next();
      const auto& record = caseOf(cp);
      if (record.fullFold != 0) {
        const auto& full = tables::kFullMappings[record.fullFold];
        m_pendingCount = full.count;
        std::copy_n(full.codePoints, full.count, m_pending.begin());
      } else {
        m_pendingCount = 1;
        m_pending[0] = cp;
      }
      m_pendingIndex = 0;
    }
    out = simpleFold(m_pending[m_pendingIndex++]);
    return true;
  }

  // The byte offset after the last code point read from the text.
  std::size_t offset() const noexcept { return m_reader.offset(); }

private:
  Utf8Reader m_reader;
  std::array<char32_t, 3> m_pending{};
  std::size_t m_pendingCount = 0;
  std::size_t m_pendingIndex = 0;
};

std::uint8_t combiningClass(char32_t cp) noexcept {
  return tables::normalizationRecordOf(cp).combiningClass;
}

// A starter that no following or preceding character can change under NFC.
bool isNfcStableStarter(char32_t cp) noexcept {
  const auto& record = tables::normalizationRecordOf(cp);
  return record.combiningClass == 0 && record.quickCheck == 0;
}

// The primary composite of a canonical pair, or 0 when the pair does not compose.
char32_t compose(char32_t first, char32_t second) noexcept {
  if (first >= kHangulLBase && first < kHangulLBase + kHangulLCount && second >= kHangulVBase &&
      second < kHangulVBase + kHangulVCount) {
    return kHangulSBase + ((first - kHangulLBase) * kHangulVCount + (second - kHangulVBase)) * kHangulTCount;
  }
  if (first >= kHangulSBase && first < kHangulSBase + kHangulSCount &&
      (first - kHangulSBase) % kHangulTCount == 0 && second > kHangulTBase &&
      second < kHangulTBase + kHangulTCount) {
    return first + (second - kHangulTBase);
  }
  const auto* begin = tables::kCompositions;
  const auto* end = tables::kCompositions + tables::kCompositionCount;
  const auto* it = std::lower_bound(begin, end, std::pair{first, second}, [](const auto& entry, const auto& key) {
    return entry.first != key.first ? entry.first < key.first : entry.second < key.second;
  });
  return it != end && it->first == first && it->second == second ? it->composite : 0;
}

// Normalises one segment of a text: a run that begins with an NFC-stable starter (or at the
// start of the text) and holds no other stable starter.
class NfcSegment {
public:
  void add(char32_t cp) { m_input.push_back(cp); }
  bool empty() const noexcept { return m_input.empty(); }

  // Writes the segment's NFC to `out` and empties the segment.
  void flush(std::string& out) {
    if (m_input.size() == 1 && isNfcStableStarter(m_input[0])) {
      appendUtf8(out, m_input[0]);
      m_input.clear();
      return;
    }
    decompose();
    reorder();
    composeInPlace();
    for (char32_t cp : m_work) {
      appendUtf8(out, cp);
    }
    m_input.clear();
    m_work.clear();
  }

private:
  // Appends to the decomposed form, breaking runs of non-starters after 30.
  void push(char32_t cp) {
    if (combiningClass(cp) == 0) {
      m_nonStarters = 0;
    } else if (++m_nonStarters > kMaxNonStarters) {
      m_work.push_back(kGraphemeJoiner);
      m_nonStarters = 1;
    }
    m_work.push_back(cp);
  }

  void decompose() {
    m_nonStarters = 0;
    for (char32_t cp : m_input) {
      if (cp >= kHangulSBase && cp < kHangulSBase + kHangulSCount) {
        char32_t index = cp - kHangulSBase;
        push(kHangulLBase + index / kHangulNCount);
        push(kHangulVBase + (index % kHangulNCount) / kHangulTCount);
        if (index % kHangulTCount != 0) {
          push(kHangulTBase + index % kHangulTCount);
        }
        continue;
      }
      const auto& record = tables::normalizationRecordOf(cp);
      if (record.decompositionLength == 0) {
        push(cp);
        continue;
      }
      for (std::size_t i = 0; i < record.decompositionLength; ++i) {
        push(tables::kDecompositions[record.decompositionStart + i]);
      }
    }
  }

  // Canonical ordering: a stable sort of each run of non-starters by combining class.
  void reorder() {
    for (std::size_t i = 1; i < m_work.size(); ++i) {
      std::uint8_t cc = combiningClass(m_work[i]);
      if (cc == 0) {
        continue;
      }
      for (std::size_t j = i; j > 0; --j) {
        std::uint8_t previous = combiningClass(m_work[j - 1]);
        if (previous == 0 || previous <= cc) {
          break;
        }
        std::swap(m_work[j - 1], m_work[j]);
      }
    }
  }

  // Canonical composition with the blocking rule: a character composes with the last starter
  // when nothing between them has a combining class equal to or above its own.
  void composeInPlace() {
    if (m_work.empty()) {
      return;
    }
    std::size_t starterPos = 0;
    // A leading non-starter has no starter to compose with: class 256 blocks every pair.
    int lastClass = combiningClass(m_work[0]) == 0 ? 0 : 256;
    std::size_t written = 1;
    for (std::size_t i = 1; i < m_work.size(); ++i) {
      char32_t cp = m_work[i];
      int cc = combiningClass(cp);
      if (lastClass != 256 && (lastClass < cc || lastClass == 0)) {
        if (char32_t composite = compose(m_work[starterPos], cp); composite != 0) {
          m_work[starterPos] = composite;
          continue;
        }
      }
      if (cc == 0) {
        starterPos = written;
      }
      lastClass = cc;
      m_work[written++] = cp;
    }
    m_work.resize(written);
  }

  std::u32string m_input;
  std::u32string m_work;
  int m_nonStarters = 0;
};

// Final_Sigma after the sigma: no Cased code point follows once Case_Ignorable ones are
// skipped.
bool noCasedFollows(Utf8Reader reader) noexcept {
  while (!reader.atEnd()) {
    const auto& record = caseOf(reader.next());
    if ((record.flags & tables::kCaseIgnorableBit) != 0) {
      continue;
    }
    return (record.flags & tables::kCasedBit) == 0;
  }
  return true;
}

std::uint8_t propertyOf(char32_t cp) noexcept {
  return tables::propertyOf(cp > kMaxCodePoint ? kReplacementCharacter : cp);
}

}  // namespace

DecodedCodePoint decodeUtf8CodePoint(const char* position, const char* end) noexcept {
  const auto lead = static_cast<unsigned char>(*position);
  if (lead < 0x80) {
    return {position + 1, lead};
  }
  int length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) {
      secondLow = 0xA0;
    } else if (lead == 0xED) {
      secondHigh = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) {
      secondLow = 0x90;
    } else if (lead == 0xF4) {
      secondHigh = 0x8F;
    }
  } else {
    return {position + 1, kReplacementCharacter};
  }
  const char* p = position + 1;
  for (int i = 1; i < length; ++i, ++p) {
    if (p == end) {
      return {p, kReplacementCharacter};
    }
    const auto byte = static_cast<unsigned char>(*p);
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (byte < low || byte > high) {
      return {p, kReplacementCharacter};
    }
    cp = (cp << 6) | (byte & 0x3Fu);
  }
  return {p, cp};
}

bool isValidUtf8(const char* begin, const char* end, std::size_t* errorOffset) noexcept {
  for (const char* p = begin; p != end;) {
    auto decoded = decodeUtf8CodePoint(p, end);
    // Only an encoded U+FFFD (EF BF BD) decodes to U+FFFD from three bytes; every ill-formed
    // maximal subpart is one to three bytes and never reads as that sequence.
    bool wellFormed = decoded.codePoint != kReplacementCharacter ||
                      (decoded.next - p == 3 && static_cast<unsigned char>(p[0]) == 0xEF);
    if (!wellFormed) {
      if (errorOffset != nullptr) {
        *errorOffset = static_cast<std::size_t>(p - begin);
      }
      return false;
    }
    p = decoded.next;
  }
  return true;
}

bool isValidUtf8(std::string_view text, std::size_t* errorOffset) noexcept {
  return isValidUtf8(text.data(), text.data() + text.size(), errorOffset);
}

std::size_t utf8PrefixLength(std::string_view text, std::size_t limit) noexcept {
  if (text.size() <= limit) {
    return text.size();
  }
  const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  std::size_t cut = limit;
  while (cut > 0 && cut + 3 > limit && continues(cut)) {
    --cut;
  }
  return continues(cut) ? limit : cut;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  reserveWorstCase(out, text.size(), 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else {
      appendUtf8(out, unit);  // a lone surrogate is written as U+FFFD
    }
  }
  releaseSpare(out);
  return out;
}

std::u32string utf8ToUtf32(std::string_view text) {
  std::size_t count = 0;
  for (Utf8Reader reader(text); !reader.atEnd(); reader.next()) {
    ++count;
  }
  std::u32string out(count, U'\0');
  Utf8Reader reader(text);
  for (char32_t& cp : out) {
    cp = reader.next();
  }
  return out;
}

std::size_t encodeUtf8(std::u32string_view codePoints, char* out, std::size_t* errorIndex) noexcept {
  char* p = out;
  for (std::size_t i = 0; i < codePoints.size(); ++i) {
    char32_t cp = codePoints[i];
    if (isSurrogate(cp) || cp > kMaxCodePoint) {
      if (errorIndex != nullptr) {
        *errorIndex = i;
        break;
      }
      cp = kReplacementCharacter;
    }
    if (cp < 0x80) {
      *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
      *p++ = static_cast<char>(0xC0 | (cp >> 6));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (cp >> 12));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (cp >> 18));
      *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return static_cast<std::size_t>(p - out);
}

std::string utf32ToUtf8(std::u32string_view text) {
  std::string out;
  reserveWorstCase(out, text.size(), 4);
  out.resize(text.size() * 4);
  out.resize(encodeUtf8(text, out.data()));
  releaseSpare(out);
  return out;
}

namespace {

// Whether `text` is well-formed UTF-8 already in NFC that normalizeNfc would give back unchanged:
// every code point has the NFC quick-check value Yes, non-starters are in canonical order, and
// no run of non-starters (counted on the decomposed form) needs a grapheme joiner. False means
// "maybe not": the full normalisation decides.
bool isQuickNfc(std::string_view text) noexcept {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const char* p = text.data();
  const char* end = p + text.size();
  std::uint8_t lastClass = 0;
  int nonStarters = 0;
  while (p != end) {
    if (end - p >= 8) {
      std::uint64_t block = 0;
      std::memcpy(&block, p, sizeof block);
      if ((block & kHighBits) == 0) {  // eight ASCII starters
        p += 8;
        lastClass = 0;
        nonStarters = 0;
        continue;
      }
    }
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      lastClass = 0;
      nonStarters = 0;
      continue;
    }
    const auto [next, cp] = decodeUtf8CodePoint(p, end);
    p = next;
    if (cp == kReplacementCharacter) {
      return false;  // possibly ill-formed input, which the full path replaces
    }
    const auto& record = tables::normalizationRecordOf(cp);
    if (record.quickCheck != 0 || (record.combiningClass != 0 && lastClass > record.combiningClass)) {
      return false;
    }
    lastClass = record.combiningClass;
    if (record.decompositionLength == 0) {
      nonStarters = record.combiningClass == 0 ? 0 : nonStarters + 1;
    } else if (record.combiningClass == 0) {
      // The decomposition of a starter that is already NFC begins with a starter, so at most
      // the rest of it trails; the bound only ever sends a text to the full path.
      nonStarters = record.decompositionLength - 1;
    } else {
      // The decomposition's trailing non-starters continue the run; a starter in it ends it.
      int trailing = 0;
      for (std::size_t i = record.decompositionLength; i > 0; --i) {
        if (combiningClass(tables::kDecompositions[record.decompositionStart + i - 1]) == 0) {
          break;
        }
        ++trailing;
      }
      nonStarters = trailing == record.decompositionLength ? nonStarters + trailing : trailing;
    }
    if (nonStarters > kMaxNonStarters) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string normalizeNfc(std::string_view text) {
  // Text already in NFC, the common case, is only checked.
  if (isQuickNfc(text)) {
    return std::string(text);
  }
  std::string out;
  reserveWorstCase(out, text.size(), 3);
  NfcSegment segment;
  for (Utf8Reader reader(text); !reader.atEnd();) {
    char32_t cp = reader.next();
    if (isNfcStableStarter(cp) && !segment.empty()) {
      segment.flush(out);
    }
    segment.add(cp);
  }
  segment.flush(out);
  releaseSpare(out);
  return out;
}

std::string toLower(std::string_view text) {
  std::string out;
  reserveWorstCase(out, text.size(), 3);
  // Whether the last code point that was not Case_Ignorable was Cased: the first half of the
  // Final_Sigma condition, kept while walking forward.
  bool casedBefore = false;
  for (Utf8Reader reader(text); !reader.atEnd();) {
    char32_t cp = reader.next();
    const auto& record = caseOf(cp);
    if (cp == kCapitalIWithDotAbove) {
      appendUtf8(out, U'i');
      appendUtf8(out, kCombiningDotAbove);
    } else if (cp == kGreekCapitalSigma) {
      appendUtf8(out, casedBefore && noCasedFollows(reader) ? kGreekFinalSigma : kGreekSmallSigma);
    } else {
      appendUtf8(out, static_cast<char32_t>(static_cast<std::int32_t>(cp) + record.lowerDelta));
    }
    if ((record.flags & tables::kCaseIgnorableBit) == 0) {
      casedBefore = (record.flags & tables::kCasedBit) != 0;
    }
  }
  releaseSpare(out);
  return out;
}

std::u32string toUpper(char32_t codePoint) {
  if (isSurrogate(codePoint) || codePoint > kMaxCodePoint) {
    return std::u32string(1, kReplacementCharacter);
  }
  const auto& record = caseOf(codePoint);
  if (record.fullUpper != 0) {
    const auto& full = tables::kFullMappings[record.fullUpper];
    return std::u32string(full.codePoints, full.count);
  }
  return std::u32string(1, static_cast<char32_t>(static_cast<std::int32_t>(codePoint) + record.upperDelta));
}

std::string capitalizeFirst(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  std::u32string codePoints = utf8ToUtf32(text);
  std::u32string first = toUpper(codePoints[0]);
  codePoints.replace(0, 1, first);
  return utf32ToUtf8(codePoints);
}

int compareNoCase(std::string_view a, std::string_view b) noexcept {
  auto [diffA, diffB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  std::size_t common = static_cast<std::size_t>(diffA - a.begin());
  // Restart no later than the start of the code point in which the texts differ; the bytes
  // before the difference are equal, so both sides decode them alike.
  std::size_t restart = common - std::min<std::size_t>(common, 3);
  FoldReader readerA(a.substr(restart));
  FoldReader readerB(b.substr(restart));
  for (;;) {
    char32_t cpA = 0;
    char32_t cpB = 0;
    bool hasA = readerA.next(cpA);
    bool hasB = readerB.next(cpB);
    if (!hasA || !hasB) {
      return hasA == hasB ? 0 : (hasA ? 1 : -1);
    }
    if (cpA != cpB) {
      return cpA < cpB ? -1 : 1;
    }
  }
}

bool searchNoCase(std::string_view text, std::string_view needle, std::size_t& start,
                  std::size_t& end) noexcept {
  if (needle.empty()) {
    start = 0;
    end = 0;
    return true;
  }
  // ASCII folds only A-Z, one byte to one byte, so two ASCII texts compare bytewise after
  // lowering; the common case of list filters, and far cheaper than decoding and folding.
  if (isAscii(text) && isAscii(needle)) {
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                   [](char a, char b) { return asciiFold(a) == asciiFold(b); });
    if (found == text.end()) {
      return false;
    }
    start = static_cast<std::size_t>(found - text.begin());
    end = start + needle.size();
    return true;
  }
  for (Utf8Reader candidates(text); !candidates.atEnd(); candidates.next()) {
    const std::size_t candidate = candidates.offset();
    FoldReader textReader(text.substr(candidate));
    FoldReader needleReader(needle);
    for (;;) {
      char32_t wanted = 0;
      if (!needleReader.next(wanted)) {
        start = candidate;
        end = candidate + textReader.offset();
        return true;
      }
      char32_t found = 0;
      if (!textReader.next(found)) {
        return false;  // later candidates are shorter still
      }
      if (found != wanted) {
        break;
      }
    }
  }
  return false;
}

GeneralCategory generalCategory(char32_t codePoint) noexcept {
  return static_cast<GeneralCategory>(propertyOf(codePoint) & tables::kCategoryMask);
}

bool isAlphabetic(char32_t codePoint) noexcept {
  return (propertyOf(codePoint) & tables::kAlphabeticBit) != 0;
}

bool isWhiteSpace(char32_t codePoint) noexcept {
  return (propertyOf(codePoint) & tables::kWhiteSpaceBit) != 0;
}

bool isNoncharacter(char32_t codePoint) noexcept {
  return (propertyOf(codePoint) & tables::kNoncharacterBit) != 0;
}

}  // namespace fyrne::unicode

namespace fyrne {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) {
    return text;
  }
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

}  // namespace fyrne
