#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "app/legacy/LegacyProductsCacheFile.h"
#include "app/legacy/LegacySettingsFile.h"

// One entry point per reader of the earlier application's files, shared by the mutation test
// and the libFuzzer targets: the bytes are read through a memory stream, and a reader that
// breaks a rule holding for every input aborts the process.
namespace qeth::app::testing::legacy_checks {

inline std::istringstream streamOf(std::span<const std::uint8_t> bytes) {
  return std::istringstream(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads a settings file: the map never holds more pairs than the count allows, nor an empty
// key or value, and a second read gives the same answer.
inline void checkSettings(std::span<const std::uint8_t> bytes) {
  std::istringstream stream = streamOf(bytes);
  legacy::LegacySettingsFile file;
  const bool read = file.read(stream);
  if (file.values().size() > 0x7FFF) {
    std::abort();
  }
  for (const auto& [key, value] : file.values()) {
    if (key.empty() || value.empty()) {
      std::abort();
    }
    (void)file.getInt(key, 0);
    (void)file.getBool(key, false);
  }
  std::istringstream again = streamOf(bytes);
  legacy::LegacySettingsFile second;
  if (second.read(again) != read || second.values() != file.values()) {
    std::abort();
  }
}

inline bool everyNodeHasChildren(const legacy::LegacyNode& node, int depth) {
  if (depth > legacy::LegacyProductsCacheFile::kMaxDepth) {
    return false;
  }
  const auto children = node.find("children");
  if (children == node.end()) {
    return false;
  }
  const auto* list = children->value.tryGet<legacy::LegacyNodeList>();
  if (list == nullptr) {
    return false;
  }
  for (const legacy::LegacyNode& child : *list) {
    if (!everyNodeHasChildren(child, depth + 1)) {
      return false;
    }
  }
  return true;
}

// Reads a products cache: a tree whose every node, at most 64 levels deep, has its child list,
// or one of the reader's fixed error texts.
inline void checkProductsCache(std::span<const std::uint8_t> bytes) {
  std::istringstream stream = streamOf(bytes);
  const fyrne::Result<legacy::LegacyNode> read = legacy::LegacyProductsCacheFile::read(stream);
  if (read) {
    if (!everyNodeHasChildren(*read, 1)) {
      std::abort();
    }
    return;
  }
  const std::string_view message = read.error().message();
  const bool known = message == "Failed to read from stream" || message == "Unknown file format" ||
                     message == "Failed to parse value" || message == "Nesting depth exceeds 64 levels" ||
                     message.starts_with("Unknown value type ");
  if (!known) {
    std::abort();
  }
}

}  // namespace qeth::app::testing::legacy_checks
