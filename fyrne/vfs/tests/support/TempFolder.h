#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fyrne/Path.h"

namespace fyrne::vfs::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fyrne-vfs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    m_path = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory() && !it->is_symlink()) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
      }
    }
    std::filesystem::remove_all(m_path, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& native() const { return m_path; }
  // The POSIX path of `relative` inside the folder.
  std::filesystem::path native(std::string_view relative) const { return m_path / relative; }
  // The framework path of `relative` inside the folder (the folder itself for "").
  Path path(std::string_view relative = {}) const {
    return relative.empty() ? Path(m_path.string()) : Path((m_path / relative).string());
  }

  // Writes `content` to `relative`, creating the folders on the way.
  void write(std::string_view relative, std::string_view content) const {
    const auto target = native(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary | std::ios::trunc).write(content.data(),
                                                                    static_cast<std::streamsize>(content.size()));
  }

  // The content of `relative`; empty when it cannot be read.
  std::string read(std::string_view relative) const {
    std::ifstream in(native(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names of the folder's direct entries, sorted.
  std::vector<std::string> names(std::string_view relative = {}) const {
    std::vector<std::string> result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(native(relative), error)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

private:
  std::filesystem::path m_path;
};

}  // namespace fyrne::vfs::test
