#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/LegacyFileBytes.h"

namespace qeth::app::testing {

// Makes a fixed sequence of damaged files from valid seed files: bit flips, inserted and
// deleted bytes, truncations, counts and length bytes replaced by extreme ones, and, for the
// products cache, deeply nested trees. The same seed files and number give the same sequence.
class LegacyFileMutator {
public:
  enum class Kind { kSettings, kProductsCache };

  LegacyFileMutator(Kind kind, const std::filesystem::path& seedFolder, std::uint32_t seed)
      : m_kind(kind), m_random(seed) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(seedFolder)) {
      paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::filesystem::path& path : paths) {
      std::ifstream file(path, std::ios::binary);
      m_seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }

  const std::vector<std::string>& seeds() const noexcept { return m_seeds; }

  std::string next() {
    if (m_kind == Kind::kProductsCache && pick(16) == 0) {
      return mutate(legacy_bytes::cache(legacy_bytes::nested(static_cast<int>(1 + pick(4000)))), pick(2));
    }
    return mutate(m_seeds[pick(m_seeds.size())], 1 + pick(4));
  }

private:
  std::size_t pick(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random); }

  std::string mutate(std::string bytes, std::size_t steps) {
    // Bytes that read as extreme counts and lengths: zero, the sign bit alone, more magnitude
    // bytes than allowed, the largest values of each width.
    static constexpr unsigned char kCountBytes[] = {0x00, 0x01, 0x04, 0x05, 0x09, 0x7F, 0x80, 0x84, 0x85, 0xFF};
    static const std::string kWideCounts[] = {std::string("\xFF\x7F\x00\x00", 4), std::string("\x00\x80\x00\x00", 4),
                                              "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\x7F", std::string("\x84\xFF\xFF\xFF\x7F", 5),
                                              std::string("\x84\x00\x00\x00\x80", 5)};
    for (std::size_t step = 0; step < steps; ++step) {
      const std::size_t at = bytes.empty() ? 0 : pick(bytes.size());
      switch (pick(7)) {
        case 0:
          if (!bytes.empty()) {
            bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ (1u << pick(8)));
          }
          break;
        case 1: bytes.insert(at, 1, static_cast<char>(pick(256))); break;
        case 2:
          if (!bytes.empty()) {
            bytes.erase(at, 1 + pick(4));
          }
          break;
        case 3: bytes.resize(at); break;
        case 4:
          if (!bytes.empty()) {
            bytes[at] = static_cast<char>(kCountBytes[pick(std::size(kCountBytes))]);
          }
          break;
        case 5: {
          const std::string& wide = kWideCounts[pick(std::size(kWideCounts))];
          bytes.replace(at, wide.size(), wide);
          break;
        }
        default: {
          // A run of bytes copied from elsewhere in the file, as repeated records.
          const std::size_t from = bytes.empty() ? 0 : pick(bytes.size());
          bytes.insert(at, bytes.substr(from, 1 + pick(32)));
          break;
        }
      }
    }
    return bytes;
  }

  Kind m_kind;
  std::mt19937 m_random;
  std::vector<std::string> m_seeds;
};

}  // namespace qeth::app::testing
