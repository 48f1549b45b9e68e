/*
 * Finds per-user and system folders by reading environment variables on each call, with fixed
 * defaults where a variable is unset or empty. Nothing is created or cached, and a folder that
 * cannot be determined comes back as an empty string, so callers must test for that before
 * building a path on it. The long-path flag is separate: one process-wide atomic that starts as
 * true.
 */
#include "fyrne/platform/UserFolders.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace fyrne::platform {
namespace {

std::atomic<bool> g_longPathsEnabled{true};

// An unset variable and one set to nothing both give an empty string. The null check matters
// because a std::string must not be built from a null pointer.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An empty folder stays empty: without HOME the result is "" and not "/.cache" at the root.
// Otherwise "/home/a" and ".cache" give "/home/a/.cache", and a separator already at the end is
// not doubled.
std::string joined(std::string folder, std::string_view name) {
  if (folder.empty()) {
    return folder;
  }
  if (folder.back() != '/' && folder.back() != '\\') {
    folder.push_back('/');
  }
  folder += name;
  return folder;
}

}  // namespace

std::string currentDirectory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

std::string tempDirectory() {
  std::error_code error;
  auto path = std::filesystem::temp_directory_path(error);
  if (error || !std::filesystem::is_directory(path, error) || error) {
    return {};
  }
  return path.string();
}

std::string userProfileDirectory() {
  std::string profile = environment("USERPROFILE");
  return profile.empty() ? environment("HOME") : profile;
}

std::string localAppDataDirectory() {
  if (std::string value = environment("LOCALAPPDATA"); !value.empty()) {
    return value;
  }
  if (std::string value = environment("XDG_DATA_HOME"); !value.empty()) {
    return value;
  }
  return joined(environment("HOME"), ".local/share");
}

std::string userCacheDirectory() {
  if (std::string value = environment("XDG_CACHE_HOME"); !value.empty()) {
    return value;
  }
  return joined(environment("HOME"), ".cache");
}

std::string userConfigDirectory() {
  if (std::string value = environment("XDG_CONFIG_HOME"); !value.empty()) {
    return value;
  }
  return joined(environment("HOME"), ".config");
}

std::vector<std::string> systemDataDirectories() {
  std::string list = environment("XDG_DATA_DIRS");
  // The default applies only to an unset or empty variable. A list of nothing but colons gives no
  // folders at all.
  if (list.empty()) {
    list = "/usr/local/share:/usr/share";
  }
  std::vector<std::string> folders;
  // The views point into `list`, which must stay unchanged until the loop ends.
  std::string_view rest = list;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    // Empty parts are skipped and the order is kept: "/a::/b:" gives "/a" and "/b".
    if (!part.empty()) {
      folders.emplace_back(part);
    }
    // The last part has no colon. Since npos + 1 wraps to 0, taking the substring there would give
    // the same rest again and never end.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return folders;
}

std::string documentsDirectory() {
  // A user profile wins over XDG_DOCUMENTS_DIR when both are set.
  if (std::string profile = environment("USERPROFILE"); !profile.empty()) {
    return joined(std::move(profile), "Documents");
  }
  if (std::string value = environment("XDG_DOCUMENTS_DIR"); !value.empty()) {
    return value;
  }
  return joined(environment("HOME"), "Documents");
}

bool longPathsEnabled() noexcept { return g_longPathsEnabled.load(); }

void setLongPathsEnabledForTesting(bool enabled) noexcept { g_longPathsEnabled.store(enabled); }

}  // namespace fyrne::platform
