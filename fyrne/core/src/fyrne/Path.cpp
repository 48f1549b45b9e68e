#include "fyrne/Path.h"

#include <algorithm>
#include <array>
#include <optional>

#include "fyrne/Assert.h"
#include "fyrne/Hash.h"
#include "fyrne/Result.h"
#include "fyrne/StringId.h"
#include "fyrne/Unicode.h"

namespace fyrne {
namespace {

// Longer inputs are refused before any work, which bounds the cost of a parse.
constexpr std::size_t kMaxInputBytes = 65536;
// Linux and most other file systems take 255 bytes per name.
constexpr std::size_t kMaxSegmentBytes = 255;
// A shortened name ends with "~" and 8 hexadecimal digits of the whole name's hash.
constexpr std::size_t kShortenedSuffixBytes = 9;
constexpr std::size_t kMaxPortableBytes = 2048;

bool isSeparator(char32_t cp) noexcept { return cp == U'/' || cp == U'\\'; }

bool isControl(char32_t cp) noexcept { return cp < 0x20 || cp == 0x7F; }

// The nine characters that no portable file name may hold.
bool isForbiddenInName(char32_t cp) noexcept {
  switch (cp) {
    case U'/': case U'\\': case U':': case U'<': case U'>': case U'"': case U'|': case U'?':
    case U'*': return true;
    default: return false;
  }
}

bool isDeviceCharacter(char32_t cp) noexcept {
  return cp >= 0x21 && cp <= 0x7E && !isForbiddenInName(cp) && cp != U'.';
}

bool isDeviceName(std::string_view name) noexcept {
  if (name.empty()) {
    return false;
  }
  for (char c : name) {
    if (!isDeviceCharacter(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// Appends the Normalization Form C of a name; ASCII, the common case, is its own NFC.
void appendNfc(std::string& out, std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out += name;
  } else {
    out += unicode::normalizeNfc(name);
  }
}

// A rooted ASCII path that parses to itself ("/a/b"): one root separator, printable characters
// without backslash, no empty, "." or ".." segment. Saved paths are mostly of this form. Gives
// the number of segments of such a path.
std::optional<std::size_t> normalRootedAsciiSegments(std::string_view input) noexcept {
  if (input.empty() || input.size() > kMaxInputBytes || input.front() != '/' ||
      (input.size() > 1 && input.back() == '/')) {
    return std::nullopt;
  }
  std::size_t segments = 0;
  std::size_t segmentStart = 1;
  for (std::size_t i = 1; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '/') {
      const std::string_view segment = input.substr(segmentStart, i - segmentStart);
      if ((segment.empty() && input.size() > 1) || segment == "." || segment == "..") {
        return std::nullopt;
      }
      segments += segment.empty() ? 0 : 1;
      segmentStart = i + 1;
      continue;
    }
    const auto c = static_cast<unsigned char>(input[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') {
      return std::nullopt;
    }
  }
  return segments;
}

// Tried in this order; the first equal one is named in the error.
constexpr std::array<std::string_view, 24> kReservedNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

// The first portability rule a path breaks: a static message, and for a reserved name the
// name to put into "Path segment has reserved name: {}".
struct PortabilityProblem {
  std::string_view message;
  std::string_view reservedName;
};

std::optional<PortabilityProblem> findPortabilityProblem(const Path& path) {
  if (!path.valid()) {
    return PortabilityProblem{"Path is not valid", {}};
  }
  for (std::string_view segment : path.segments()) {
    const char* end = segment.data() + segment.size();
    for (const char* p = segment.data(); p != end;) {
      auto decoded = unicode::decodeUtf8CodePoint(p, end);
      if (isControl(decoded.codePoint) || isForbiddenInName(decoded.codePoint)) {
        return PortabilityProblem{"Path segment contains non-portable character", {}};
      }
      p = decoded.next;
    }
    if (segment.size() > kMaxSegmentBytes) {
      return PortabilityProblem{"Path segment exceeds maximum length of 255 bytes", {}};
    }
    if (segment.back() == '.') {
      return PortabilityProblem{"Path segment ends with period", {}};
    }
    if (segment.back() == ' ') {
      return PortabilityProblem{"Path segment ends with space", {}};
    }
    if (segment.starts_with("~$")) {
      return PortabilityProblem{"Path segment represents hidden temporary file", {}};
    }
    for (std::string_view reserved : kReservedNames) {
      if (segment == reserved) {
        return PortabilityProblem{{}, reserved};
      }
    }
  }
  if (path.text().size() > kMaxPortableBytes) {
    return PortabilityProblem{"Path exceeds length limit of 2048", {}};
  }
  return std::nullopt;
}

}  // namespace

Path::Path(std::string_view text) { parse(text); }
Path::Path(const char* text) { parse(text); }
Path::Path(const std::string& text) { parse(text); }

void Path::clear() noexcept {
  m_valid = false;
  m_text.clear();
  m_device = {0, 0};
  m_root = {0, 0};
  m_segments.clear();
}

void Path::parse(std::string_view input) {
  clear();
  if (const std::optional<std::size_t> segments = normalRootedAsciiSegments(input)) {
    m_text.assign(input);
    m_root = {0, 1};
    m_segments.reserve(*segments);
    for (std::size_t start = 1; start < input.size();) {
      const std::size_t end = std::min(input.find('/', start), input.size());
      m_segments.emplace_back(start, end);
      start = end + 1;
    }
    m_valid = true;
    return;
  }
  if (input.size() > kMaxInputBytes || !unicode::isValidUtf8(input)) {
    return;
  }
  enum class State { kStart, kDeviceCandidate, kAfterDevice, kSegment };
  State state = State::kStart;
  const char* const begin = input.data();
  const char* const end = begin + input.size();
  const char* segmentStart = begin;
  std::size_t deviceLength = 0;
  bool address = false;

  auto skipSeparators = [end](const char* p, std::size_t& skipped) {
    for (skipped = 0; p != end && (*p == '/' || *p == '\\'); ++p) {
      ++skipped;
    }
    return p;
  };
  // Ends the name [from, to): folds "." and "..", appends anything else. False for a ".."
  // with no segment left to remove; the host of an address is none to remove.
  auto endName = [this, &address](const char* from, const char* to) {
    std::string_view name(from, static_cast<std::size_t>(to - from));
    if (name.empty() || name == ".") {
      return true;
    }
    if (name == "..") {
      if (m_segments.size() <= (address ? 1U : 0U)) {
        return false;
      }
      m_segments.pop_back();
      m_text.resize(m_segments.empty() ? m_root.second : m_segments.back().second);
      return true;
    }
    if (!m_segments.empty()) {
      m_text.push_back('/');
    }
    const std::size_t first = m_text.size();
    appendNfc(m_text, name);
    m_segments.emplace_back(first, m_text.size());
    return true;
  };

  for (const char* p = begin; p != end;) {
    auto [next, cp] = unicode::decodeUtf8CodePoint(p, end);
    if (cp == U':' && state == State::kDeviceCandidate) {
      appendNfc(m_text, std::string_view(segmentStart, static_cast<std::size_t>(p - segmentStart)));
      m_device = {0, m_text.size()};
      deviceLength = m_text.size();  // device names are ASCII: bytes are characters
      m_text.push_back(':');
      m_root = {m_text.size(), m_text.size()};
      segmentStart = next;
      state = State::kAfterDevice;
    } else if (isSeparator(cp) && (state == State::kStart || state == State::kAfterDevice)) {
      const std::size_t rootBegin = m_text.size();
      m_text.push_back('/');
      std::size_t skipped = 0;
      next = skipSeparators(next, skipped);
      // A doubled root ("//server", "res://x") is kept, except after a drive letter.
      if (skipped > 0 && deviceLength != 1) {
        m_text.push_back('/');
        address = deviceLength > 0;
      }
      m_root = {rootBegin, m_text.size()};
      segmentStart = next;
      state = State::kSegment;
    } else if (isSeparator(cp)) {
      if (!endName(segmentStart, p)) {
        clear();
        return;
      }
      std::size_t skipped = 0;
      next = skipSeparators(next, skipped);
      segmentStart = next;
      state = State::kSegment;
    } else if (address && (cp == U'?' || cp == U'#')) {
      // The query and fragment of an address are the server's: kept byte for byte, no segment.
      const std::string_view tail(p, static_cast<std::size_t>(end - p));
      if (!endName(segmentStart, p) ||
          std::any_of(tail.begin(), tail.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        clear();
        return;
      }
      m_text += tail;
      m_valid = true;
      return;
    } else if (isControl(cp)) {
      clear();
      return;
    } else {
      if (state == State::kStart) {
        state = State::kDeviceCandidate;
      } else if (state == State::kAfterDevice) {
        state = State::kSegment;
      }
      if (state == State::kDeviceCandidate && !isDeviceCharacter(cp)) {
        state = State::kSegment;
      }
    }
    p = next;
  }
  if ((state == State::kDeviceCandidate || state == State::kSegment) && !endName(segmentStart, end)) {
    clear();
    return;
  }
  m_valid = true;
}

Path Path::makeRoot(std::string_view device) {
  if (device.empty()) {
    return Path("/");
  }
  if (!isDeviceName(device)) {
    return Path();
  }
  return Path(fmt::format("{}:/", device));
}

std::string Path::makePortableName(std::string_view text) {
  std::u32string kept;
  bool skip = true;
  for (const char* p = text.data(), *end = text.data() + text.size(); p != end;) {
    auto decoded = unicode::decodeUtf8CodePoint(p, end);
    p = decoded.next;
    const char32_t cp = decoded.codePoint;
    // Embedding, override and isolate controls would show the name reversed or spoofed.
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) {
      continue;
    }
    const bool whiteSpace = unicode::isWhiteSpace(cp);
    // A leading period would hide the name; "../x" must not become ".x".
    if ((whiteSpace && skip) || (cp == U'.' && kept.empty())) {
      continue;
    }
    if (!whiteSpace) {
      skip = false;
    }
    if (cp > 0x10FFFF || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F) || isForbiddenInName(cp)) {
      skip = true;
      continue;
    }
    kept.push_back(cp);
  }
  while (!kept.empty() && unicode::isWhiteSpace(kept.back())) {
    kept.pop_back();
  }
  std::string name = unicode::utf32ToUtf8(kept);
  while (!name.empty() && name.back() == '.') {
    name.pop_back();
  }
  // Paths hold names in NFC, so that is the form measured.
  if (std::string composed = unicode::normalizeNfc(name); composed.size() > kMaxSegmentBytes) {
    name = shortenName(composed, kMaxSegmentBytes);
  }
  if (findPortabilityProblem(Path(name))) {
    return {};
  }
  return name;
}

std::string Path::shortenName(std::string_view name, std::size_t maxBytes) {
  FYRNE_ASSERT(maxBytes > kShortenedSuffixBytes);
  if (name.size() <= maxBytes) {
    return std::string(name);
  }
  // Cut at the last code point that ends within the budget, so no character is split.
  std::size_t cut = 0;
  for (const char* p = name.data(), *end = name.data() + name.size(); p != end;) {
    const char* next = unicode::decodeUtf8CodePoint(p, end).next;
    const auto length = static_cast<std::size_t>(next - name.data());
    if (length > maxBytes - kShortenedSuffixBytes) {
      break;
    }
    cut = length;
    p = next;
  }
  std::string result(name.substr(0, cut));
  while (!result.empty() && (result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  // The hash of the whole name keeps names that share the kept prefix apart.
  const std::uint64_t hash = fnv1a64(name);
  result += fmt::format("~{:08x}", static_cast<std::uint32_t>(hash ^ (hash >> 32)));
  return result;
}

bool Path::isAbsolute() const noexcept {
  return m_valid && m_root.first != m_root.second && m_text[m_root.second - 1] == '/';
}

std::vector<std::string_view> Path::segments() const {
  std::vector<std::string_view> result;
  result.reserve(m_segments.size());
  for (const Range& segment : m_segments) {
    result.push_back(view(segment));
  }
  return result;
}

bool Path::isAddress() const noexcept { return hasDevice() && m_root.second - m_root.first == 2; }

// The first segment of an address is its host, no name of its path.
std::string_view Path::fileName() const noexcept {
  return m_segments.size() <= (isAddress() ? 1U : 0U) ? std::string_view() : view(m_segments.back());
}

std::string_view Path::fileNameWithoutExtension() const noexcept {
  std::string_view name = fileName();
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view Path::fileExtension() const noexcept {
  std::string_view name = fileName();
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool Path::isChildOf(const Path& other) const {
  if (!other.m_valid) {
    return false;
  }
  for (Path p = getParent(); p.m_valid; p = p.getParent()) {
    if (p.m_text == other.m_text) {
      return true;
    }
  }
  return false;
}

Result<Nothing> Path::checkPortable() const {
  auto problem = findPortabilityProblem(*this);
  if (!problem) {
    return Nothing{};
  }
  if (!problem->reservedName.empty()) {
    return Error("Path segment has reserved name: {}", problem->reservedName);
  }
  return Error(Error::StaticText{problem->message});
}

Path Path::getRelative(std::string_view part) const {
  if (!m_valid) {
    return Path();
  }
  if (part.empty()) {
    return *this;
  }
  std::string text;
  text.reserve(m_text.size() + 1 + part.size());
  text += m_text;
  if (!m_segments.empty()) {
    text.push_back('/');
  }
  text += part;
  return Path(text);
}

Path Path::getSibling(std::string_view name) const {
  if (m_segments.empty() || name.empty()) {
    return Path();
  }
  std::string text(m_text, 0, m_segments.back().first);
  text += name;
  return Path(text);
}

Path Path::getParent() const {
  if (m_segments.empty()) {
    return Path();
  }
  const std::size_t end = m_segments.size() == 1 ? m_root.second : m_segments[m_segments.size() - 2].second;
  return Path(std::string_view(m_text).substr(0, end));
}

Path Path::replaceExtension(std::string_view ext) const {
  if (m_segments.empty()) {
    return Path();
  }
  return getSibling(fmt::format("{}.{}", fileNameWithoutExtension(), ext));
}

Path Path::addExtension(std::string_view ext) const {
  if (m_segments.empty()) {
    return Path();
  }
  return getSibling(fmt::format("{}.{}", fileName(), ext));
}

Path Path::withPrefix(std::string_view device) const {
  if (!m_valid) {
    return Path();
  }
  std::string_view rest = std::string_view(m_text).substr(m_root.first);
  return device.empty() ? Path(rest) : Path(fmt::format("{}:{}", device, rest));
}

Path Path::resolve(const Path& other) const {
  if (!m_valid || !other.m_valid) {
    return Path();
  }
  if (other.hasDevice() && other.device() != device()) {
    return Path();
  }
  if (other.m_root.first == other.m_root.second) {
    return getRelative(std::string_view(other.m_text).substr(other.m_root.first));
  }
  return other;
}

Path Path::makeAbsolute(const Path& base) const {
  if (!m_valid) {
    return Path();
  }
  const Path anchor = base.isAbsolute() ? base : makeRoot(base.device());
  if (m_root.first == m_root.second) {
    return anchor.getRelative(std::string_view(m_text).substr(m_root.first));
  }
  if (m_segments.empty()) {
    return anchor;
  }
  return anchor.getRelative(std::string_view(m_text).substr(m_segments.front().first));
}

Path Path::relativeTo(const Path& base) const {
  if (!m_valid) {
    return Path();
  }
  if (isAbsolute()) {
    if (base.m_valid && base.m_root.first == base.m_root.second) {
      return Path();
    }
    if (device() != base.device()) {
      return Path();
    }
  }
  if (base.m_segments.size() > m_segments.size()) {
    return Path();
  }
  for (std::size_t i = 0; i < base.m_segments.size(); ++i) {
    if (base.view(base.m_segments[i]) != view(m_segments[i])) {
      return Path();
    }
  }
  if (base.m_segments.size() == m_segments.size()) {
    return Path(std::string_view());
  }
  const std::size_t first = m_segments[base.m_segments.size()].first;
  const std::string_view rest = std::string_view(m_text).substr(first, m_segments.back().second - first);
  Path relative(rest);
  if (!relative.valid() || relative.hasDevice()) {
    // A first segment with a colon ("Kick:Snare.wav", "Take:..") would read as a device and a
    // name, or as a device and a step above it; after "./" it stays the one name it was here.
    relative = Path(std::string("./").append(rest));
  }
  return relative;
}

std::uint32_t Path::hash() const noexcept {
  return detail::fnv1a32Signed(m_text, detail::kFnv32OffsetBasis);
}

}  // namespace fyrne
