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

// Changes one byte of `archive` in place, as a transfer that damaged it would: in the middle of
// the data of the entry `entry` (stored or deflated), or, with an empty `entry`, inside the
// central directory.
inline void damageArchive(const fs::path& archive, const std::string& entry) {
  static constexpr const char* kScript = R"(
import sys, zipfile
path, entry = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as z:
    if entry == "":
        offset = z.start_dir
    else:
        info = z.getinfo(entry)
        with open(path, "rb") as f:
            f.seek(info.header_offset + 26)
            name, extra = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
        offset = info.header_offset + 30 + name + extra + info.compress_size // 2
data = bytearray(open(path, "rb").read())
data[offset] ^= 0x5A
open(path, "wb").write(bytes(data))
)";
  runCommand(std::string("/usr/bin/python3 -c '") + kScript + "' " + quoted(archive) + " '" + entry + "'");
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
