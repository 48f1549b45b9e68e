#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds the bytes of the earlier application's settings file and products cache for tests.
namespace qeth::app::testing::legacy_bytes {

// A NUL-terminated text.
inline std::string text(std::string_view value) { return std::string(value) + '\0'; }

inline std::string littleEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// A settings file: the magic, the count as written, then the pairs.
inline std::string settings(const std::vector<std::pair<std::string, std::string>>& pairs,
                            std::int32_t count, std::string_view magic = "PROP") {
  std::string bytes(magic);
  bytes += littleEndian(static_cast<std::uint32_t>(count), 4);
  for (const auto& [key, value] : pairs) {
    bytes += text(key) + text(value);
  }
  return bytes;
}
inline std::string settings(const std::vector<std::pair<std::string, std::string>>& pairs) {
  return settings(pairs, static_cast<std::int32_t>(pairs.size()));
}

// A variable-length integer in its shortest form.
inline std::string integer(long long value) {
  const bool negative = value < 0;
  auto magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  std::string bytes;
  while (magnitude != 0) {
    bytes.push_back(static_cast<char>(magnitude & 0xFF));
    magnitude >>= 8;
  }
  const auto header = static_cast<char>(static_cast<unsigned char>(bytes.size() | (negative ? 0x80u : 0u)));
  return header + bytes;
}

// One entry: the key, the length L, the type byte and the payload.
inline std::string entry(std::string_view key, int type, std::string_view payload, long long length) {
  return text(key) + integer(length) + static_cast<char>(type) + std::string(payload);
}
inline std::string int32Entry(std::string_view key, std::int32_t value) {
  return entry(key, 1, littleEndian(static_cast<std::uint32_t>(value), 4), 5);
}
inline std::string boolEntry(std::string_view key, bool value) { return entry(key, value ? 2 : 3, "", 1); }
inline std::string doubleEntry(std::string_view key, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return entry(key, 4, littleEndian(bits, 8), 9);
}
inline std::string textEntry(std::string_view key, std::string_view value) {
  return entry(key, 5, text(value), static_cast<long long>(value.size()) + 2);
}
inline std::string int64Entry(std::string_view key, long long value) {
  return entry(key, 6, littleEndian(static_cast<std::uint64_t>(value), 8), 9);
}

// A node: the entry count and entries, the child count and children (each a name and a node).
inline std::string node(const std::vector<std::string>& entries, const std::vector<std::string>& children = {}) {
  std::string bytes = integer(static_cast<long long>(entries.size()));
  for (const std::string& e : entries) {
    bytes += e;
  }
  bytes += integer(static_cast<long long>(children.size()));
  for (const std::string& child : children) {
    bytes += text("item") + child;
  }
  return bytes;
}

// A product node of the cache with every field the import needs (partner 7, version id 900,
// version 4.5.6, location "/content/<name>"); `without` leaves one out, `extra` replaces (a key
// read twice keeps its second value) or adds entries.
inline std::string productNode(long long variantId, const std::string& name, const std::string& without = "",
                               const std::vector<std::string>& extra = {}) {
  const std::pair<std::string, std::string> fields[] = {
      {"Version", int32Entry("Version", 3)},
      {"Exists", int32Entry("Exists", 1)},
      {"IsOwned", boolEntry("IsOwned", true)},
      {"Location", textEntry("Location", "/content/" + name)},
      {"Name", textEntry("Name", name)},
      {"PartnerId", int64Entry("PartnerId", 7)},
      {"ProductVariantId", int64Entry("ProductVariantId", variantId)},
      {"ProductVersionId", int32Entry("ProductVersionId", 900)},
      {"ProductVersion", int64Entry("ProductVersion", (4LL << 32) | (5LL << 16) | 6)},
  };
  std::vector<std::string> entries;
  for (const auto& [key, entry] : fields) {
    if (key != without) {
      entries.push_back(entry);
    }
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  return node(entries);
}

// A whole products cache around the root node.
inline std::string cache(std::string_view root) { return text("ProductManagerSavedInfo") + std::string(root); }

// `levels` nodes, each the only child of the one above; the root is level 1.
inline std::string nested(int levels) {
  std::string bytes;
  const std::string parent = integer(0) + integer(1) + text("item");
  for (int level = 1; level < levels; ++level) {
    bytes += parent;
  }
  return bytes + node({});
}

}  // namespace qeth::app::testing::legacy_bytes
