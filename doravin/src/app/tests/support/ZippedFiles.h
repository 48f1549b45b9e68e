#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "support/ExtractStepFixture.h"

namespace qeth::app::testing {

// Writes the files (relative path → content) into the emptied folder `source`, each with the
// time stamp `stamp` when given, and zips them with zip into `archive` (replaced); returns the
// archive's size.
inline long long zipFiles(const fs::path& source, const fs::path& archive,
                          const std::map<std::string, std::string>& files, std::optional<fs::file_time_type> stamp) {
  fs::remove_all(source);
  for (const auto& [relative, content] : files) {
    fs::create_directories((source / relative).parent_path());
    std::ofstream(source / relative, std::ios::binary) << content;
    if (stamp) {
      fs::last_write_time(source / relative, *stamp);
    }
  }
  fs::remove(archive);
  runCommand("cd " + quoted(source) + " && zip -q -r -X " + quoted(archive) + " .");
  return static_cast<long long>(fs::file_size(archive));
}

// The same with the files dated `daysOld` days back (0: now).
inline long long zipFiles(const fs::path& source, const fs::path& archive,
                          const std::map<std::string, std::string>& files, int daysOld = 0) {
  std::optional<fs::file_time_type> stamp;
  if (daysOld > 0) {
    stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * daysOld);
  }
  return zipFiles(source, archive, files, stamp);
}

// Entries of a tree by kind (folder or not) and content, without times.
using TreeContent = std::map<std::string, std::pair<bool, std::string>>;

inline TreeContent contentOf(const Tree& tree) {
  TreeContent result;
  for (const auto& [name, node] : tree) {
    result.emplace(name, std::pair{node.folder, node.content});
  }
  return result;
}

// What unzip makes of `archive` in `folder`.
inline TreeContent unzippedContent(const fs::path& archive, const fs::path& folder) {
  fs::create_directories(folder);
  runCommand("unzip -q -o " + quoted(archive) + " -d " + quoted(folder));
  return contentOf(treeOf(folder));
}

}  // namespace qeth::app::testing
