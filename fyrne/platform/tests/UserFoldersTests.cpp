/*
 * Checks which folders are derived from environment variables, and in which order of preference.
 * Each table case builds a FolderEnvironment, which replaces the relevant variables while the
 * lookups run and restores them when the loop body ends. The environment belongs to the whole
 * process, so tests that change it must put it back. The last two tests cover the working and
 * temporary folders and the long path switch.
 */
#include "fyrne/platform/UserFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fyrne::platform {
namespace {

// The folder variables a case sets; every other one of them is unset for the case.
using Environment = std::map<std::string, std::string>;

// Sets up the environment of one case for the lifetime of the object. Only the names in kNames are
// saved and changed, so a variable a case uses must be listed there or it is silently ignored.
class FolderEnvironment {
public:
  explicit FolderEnvironment(const Environment& values) {
    for (const char* name : kNames) {
      const char* current = getenv(name);
      // Copied into a string before the variable is changed, since setenv may invalidate the
      // pointer from getenv. An empty optional means unset, which differs from set to an empty
      // text.
      m_saved[name] = current ? std::optional<std::string>(current) : std::nullopt;
      auto it = values.find(name);
      if (it != values.end()) {
        setenv(name, it->second.c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~FolderEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

private:
  // Variables a case leaves out are cleared too, so the expected folders do not depend on the
  // machine's own settings.
  static constexpr const char* kNames[] = {"USERPROFILE",       "LOCALAPPDATA",    "HOME",         "XDG_DATA_HOME",
                                           "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CACHE_HOME"};
  std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(UserFoldersTests, WindowsVariablesWinOverTheXdgConventions) {
  struct Case {
    const char* description;
    Environment environment;
    const char* profile;
    const char* localAppData;
    const char* documents;
  };
  // Expected values are the profile, the local data and the documents folder. A trailing slash in
  // HOME stays in the profile, "/home/u/", but is not doubled when a folder is appended:
  // "/home/u/Documents".
  const Case cases[] = {
      {"Windows layout",
       {{"USERPROFILE", "C:\\Users\\a"}, {"LOCALAPPDATA", "C:\\Users\\a\\AppData\\Local"}, {"HOME", "/home/u"}},
       "C:\\Users\\a", "C:\\Users\\a\\AppData\\Local", "C:\\Users\\a/Documents"},
      {"home only", {{"HOME", "/home/u"}}, "/home/u", "/home/u/.local/share", "/home/u/Documents"},
      {"home with a trailing slash", {{"HOME", "/home/u/"}}, "/home/u/", "/home/u/.local/share",
       "/home/u/Documents"},
      {"XDG folders",
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DOCUMENTS_DIR", "/home/u/Dokumente"}},
       "/home/u", "/data", "/home/u/Dokumente"},
      {"empty values count as unset", {{"USERPROFILE", ""}, {"LOCALAPPDATA", ""}, {"HOME", "/home/u"}}, "/home/u",
       "/home/u/.local/share", "/home/u/Documents"},
      {"nothing set", {}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    FolderEnvironment environment(c.environment);
    EXPECT_EQ(userProfileDirectory(), c.profile);
    EXPECT_EQ(localAppDataDirectory(), c.localAppData);
    EXPECT_EQ(documentsDirectory(), c.documents);
  }
}

TEST(UserFoldersTests, ConfigCacheAndSystemDataFolders) {
  struct Case {
    const char* description;
    Environment environment;
    const char* config;
    const char* cache;
    std::vector<std::string> data;
  };
  // The data list is split at colons and empty parts are dropped, so "/a::/b/c:" gives "/a" and
  // "/b/c". Without HOME the config and cache folders are empty, while the system data folders
  // still have their defaults.
  const Case cases[] = {
      {"defaults", {{"HOME", "/home/u"}}, "/home/u/.config", "/home/u/.cache", {"/usr/local/share", "/usr/share"}},
      {"XDG folders",
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CACHE_HOME", "/c"}, {"XDG_DATA_DIRS", "/a::/b/c:"}},
       "/cfg",
       "/c",
       {"/a", "/b/c"}},
      {"empty values count as unset",
       {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}, {"XDG_DATA_DIRS", ""}},
       "/home/u/.config",
       "/home/u/.cache",
       {"/usr/local/share", "/usr/share"}},
      {"nothing set", {}, "", "", {"/usr/local/share", "/usr/share"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    FolderEnvironment environment(c.environment);
    EXPECT_EQ(userConfigDirectory(), c.config);
    EXPECT_EQ(userCacheDirectory(), c.cache);
    EXPECT_EQ(systemDataDirectories(), c.data);
  }
}

TEST(UserFoldersTests, ProcessFolders) {
  EXPECT_EQ(currentDirectory(), std::filesystem::current_path().string());
  const std::string temp = tempDirectory();
  ASSERT_FALSE(temp.empty());
  EXPECT_TRUE(std::filesystem::is_directory(temp));

  const char* saved = getenv("TMPDIR");
  // Keeps a copy because the setenv below may invalidate the text behind saved; afterwards that
  // pointer is only tested for null.
  const std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  // A non-fatal check, so a failure still reaches the restore below; an assertion would return and
  // leave the bad TMPDIR to later tests.
  EXPECT_EQ(tempDirectory(), "") << "a temporary folder that does not exist is none";
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(UserFoldersTests, LongPathsCanBeSwitchedOffForTests) {
  EXPECT_TRUE(longPathsEnabled());
  setLongPathsEnabledForTesting(false);
  EXPECT_FALSE(longPathsEnabled());
  // The switch keeps its value between calls, so it has to be on again for whatever runs next in
  // this process.
  setLongPathsEnabledForTesting(true);
  EXPECT_TRUE(longPathsEnabled());
}

}  // namespace
}  // namespace fyrne::platform
