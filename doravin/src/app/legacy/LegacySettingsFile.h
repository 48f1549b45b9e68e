#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qeth::app::legacy {

// The bytes up to (not including) the next NUL byte. A failed read ends the text early and
// leaves the stream failed; callers look at the stream, not at the text.
std::string readLegacyString(std::istream& stream);

// The settings file "Doravin.settings" that the earlier application left behind: "PROP", a
// signed 32-bit little-endian pair count, then that many NUL-terminated key and value texts.
class LegacySettingsFile {
public:
  // Empties the map and reads the file; true when every announced pair was read. A count
  // above 32767 (negative ones included) is refused before any pair. Pairs with an empty key
  // or value are skipped, a repeated key keeps its first value, bytes after the last pair are
  // not read. Pairs read before a failure stay in the map.
  bool read(std::istream& stream);

  // The stored value, or `fallback` when the key is absent.
  std::string getString(std::string_view key, std::string_view fallback) const;
  // The leading decimal number of the value (an optional "-", then digits; the rest is ignored),
  // or `fallback` when there is none, it is out of the 64-bit range, or the key is absent.
  long long getInt(std::string_view key, long long fallback) const;
  // "1" is true and "0" false; any other value, or none, gives `fallback`.
  bool getBool(std::string_view key, bool fallback) const;

  const std::unordered_map<std::string, std::string>& values() const noexcept { return m_values; }

private:
  const std::string* find(std::string_view key) const;

  std::unordered_map<std::string, std::string> m_values;
};

}  // namespace qeth::app::legacy
