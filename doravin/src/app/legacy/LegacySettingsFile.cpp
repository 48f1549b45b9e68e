/*
 * Loads a counted list of text pairs into a hash map and answers typed lookups from it. read()
 * checks the magic and the count, then fills the map; the getters go through find() and convert
 * the stored text on each call, so a text that does not convert shows up as the fallback and not
 * as a read error.
 */
#include "app/legacy/LegacySettingsFile.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace qeth::app::legacy {
namespace {

constexpr std::array<char, 4> kMagic{'P', 'R', 'O', 'P'};
constexpr std::uint32_t kMaxPairs = 0x7FFF;

bool readExactly(std::istream& stream, char* target, std::streamsize count) {
  stream.read(target, count);
  return !stream.fail() && stream.gcount() == count;
}

}  // namespace

std::string readLegacyString(std::istream& stream) {
  std::string text;
  for (;;) {
    const std::istream::int_type byte = stream.get();
    // get() sets the fail state only at the end of the stream; a NUL ends the text with the stream
    // still good, so an empty text is a valid result.
    if (byte == std::istream::traits_type::eof() || byte == 0) {
      return text;
    }
    text.push_back(std::istream::traits_type::to_char_type(byte));
  }
}

bool LegacySettingsFile::read(std::istream& stream) {
  m_values.clear();
  if (!stream.good()) {
    return false;
  }
  std::array<char, 4> magic{};
  if (!readExactly(stream, magic.data(), 4) || magic != kMagic) {
    return false;
  }
  std::array<unsigned char, 4> countBytes{};
  if (!readExactly(stream, reinterpret_cast<char*>(countBytes.data()), 4)) {
    return false;
  }
  // Taken unsigned, so that a negative count is out of range as well.
  const std::uint32_t count = std::uint32_t{countBytes[0]} | std::uint32_t{countBytes[1]} << 8 |
                              std::uint32_t{countBytes[2]} << 16 | std::uint32_t{countBytes[3]} << 24;
  if (count > kMaxPairs) {
    return false;
  }
  m_values.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key = readLegacyString(stream);
    std::string value = readLegacyString(stream);
    // One test covers both texts: once the key has failed, the second call returns at once. A last
    // value without its NUL fails here too, and its pair is dropped.
    if (stream.fail()) {
      return false;
    }
    // A skipped pair does not claim its key, so a later pair with the same key and a value is
    // still stored.
    if (!key.empty() && !value.empty()) {
      m_values.try_emplace(std::move(key), std::move(value));
    }
  }
  return true;
}

const std::string* LegacySettingsFile::find(std::string_view key) const {
  const auto it = m_values.find(std::string(key));
  // The pointer leads into the map and is valid until read() clears it.
  return it == m_values.end() ? nullptr : &it->second;
}

std::string LegacySettingsFile::getString(std::string_view key, std::string_view fallback) const {
  const std::string* value = find(key);
  return value ? *value : std::string(fallback);
}

long long LegacySettingsFile::getInt(std::string_view key, long long fallback) const {
  const std::string* value = find(key);
  if (value == nullptr) {
    return fallback;
  }
  // from_chars takes an optional "-" and the digits as far as they go, without locale, blanks
  // or "+", and reports a number outside the type's range.
  long long number = 0;
  const std::from_chars_result parsed = std::from_chars(value->data(), value->data() + value->size(), number, 10);
  // "12px" gives 12, while "px" and "+5" hold no number at their start and give the fallback.
  return parsed.ec == std::errc() ? number : fallback;
}

bool LegacySettingsFile::getBool(std::string_view key, bool fallback) const {
  const std::string* value = find(key);
  if (value != nullptr && *value == "1") {
    return true;
  }
  if (value != nullptr && *value == "0") {
    return false;
  }
  return fallback;
}

}  // namespace qeth::app::legacy
