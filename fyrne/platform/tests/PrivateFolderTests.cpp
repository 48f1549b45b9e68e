#include "fyrne/platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fyrne::platform {
namespace {

namespace fs = std::filesystem;

// A user id that is not the process's: the tests run as root, which may give files away.
constexpr uid_t kOtherUser = 65534;

class PrivateFolderTests : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  static mode_t modeOf(const fs::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }
  static uid_t ownerOf(const fs::path& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
  }

  fs::path m_root;
};

// A folder only the user can change serves as it is, a sticky one that others can write gets a
// subfolder of the user's alone, and one in which others can rename entries, or that belongs to
// another user, serves not at all: the subfolder could be swapped for a link after its check.
TEST_F(PrivateFolderTests, AFolderServesOnlyWhereNoOneElseCanRenameTheWayToIt) {
  enum class Serves { kItself, kSubfolder, kNot };
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    Serves serves;
    const char* problem;  // the start of the reason; the folder's path comes first where it is "@"
  };
  const std::vector<Case> cases = {
      {"sticky and world-writable, as the system's", 01777, false, Serves::kSubfolder, ""},
      {"sticky and group-writable", 01770, false, Serves::kSubfolder, ""},
      {"the user's, closed to others", 0755, false, Serves::kItself, ""},
      {"the user's alone", 0700, false, Serves::kItself, ""},
      {"world-writable without the sticky bit", 0777, false, Serves::kNot, "Others can rename files in @"},
      {"group-writable without the sticky bit", 0770, false, Serves::kNot, "Others can rename files in @"},
      {"another user's, closed to others", 0755, true, Serves::kNot, "@ belongs to user 65534"},
      {"another user's, sticky", 01777, true, Serves::kNot, "@ belongs to user 65534"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherOwner && geteuid() != 0) {
      continue;
    }
    const fs::path folder = m_root / c.name;
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    }
    const PrivateFolder found = privateFolderFor(folder.string());
    const fs::path sub = folder / ("fyrne-" + std::to_string(geteuid()));
    if (c.serves == Serves::kNot) {
      std::string expected = c.problem;
      expected.replace(expected.find('@'), 1, folder.string());
      EXPECT_EQ(found.path, "");
      EXPECT_EQ(found.problem, expected + ": pick a folder only you can change");
      EXPECT_EQ(renameProblem(folder.string()), found.problem);
      EXPECT_FALSE(fs::exists(fs::symlink_status(sub))) << "nothing is made in a refused folder";
      // Nor below it, whatever the folder there is like.
      const fs::path below = folder / "below";
      ASSERT_TRUE(fs::create_directory(below));
      ASSERT_EQ(chmod(below.c_str(), 0700), 0);
      EXPECT_EQ(privateFolderFor(below.string()).problem, found.problem);
      continue;
    }
    ASSERT_FALSE(found.path.empty()) << found.problem;
    EXPECT_EQ(renameProblem(folder.string()), "");
    if (c.serves == Serves::kItself) {
      EXPECT_EQ(found.path, folder.string());
      EXPECT_EQ(modeOf(folder), c.mode) << "a private folder is used as it is";
      continue;
    }
    EXPECT_EQ(found.path, sub.string());
    EXPECT_EQ(modeOf(sub), 0700u);
    EXPECT_EQ(ownerOf(sub), geteuid());
    // Asked again, the same folder serves.
    EXPECT_EQ(privateFolderIn(folder.string()).path, sub.string());
  }
  EXPECT_TRUE(othersCanWrite((m_root / "missing").string()));
  EXPECT_NE(privateFolderFor((m_root / "missing").string()).problem, "");
  EXPECT_TRUE(privateFolderFor("").path.empty());
}

// A link on the way is judged where it lies and where it leads: one in a folder others can
// rename in, or one to a folder below such a folder, refuses the folder.
TEST_F(PrivateFolderTests, ALinkOnTheWayIsJudgedWhereItLiesAndWhereItLeads) {
  const fs::path open = m_root / "open";
  const fs::path own = m_root / "own";
  ASSERT_TRUE(fs::create_directory(open));
  ASSERT_TRUE(fs::create_directory(own));
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(own.c_str(), 0700), 0);
  ASSERT_TRUE(fs::create_directory(open / "inside"));
  fs::create_directory_symlink(own, open / "to-own");
  fs::create_directory_symlink(open / "inside", own / "to-inside");
  fs::create_directory_symlink(own, own / "to-own");
  const std::string refused = "Others can rename files in " + open.string() + ": pick a folder only you can change";
  EXPECT_EQ(renameProblem((open / "to-own").string()), refused) << "the link itself can be swapped";
  EXPECT_EQ(renameProblem((own / "to-inside").string()), refused) << "where it leads can be swapped";
  EXPECT_EQ(renameProblem((own / "to-own").string()), "");
  EXPECT_EQ(renameProblem((own / "to-own" / ".." / "own").string()), "") << "a step up goes by the resolved path";
}

// What stands under the subfolder's name before the program makes it decides whether it serves.
TEST_F(PrivateFolderTests, ASubfolderPutThereBeforeIsUsedOnlyWhenItIsTheUsersDirectory) {
  const fs::path own = m_root / "own";
  ASSERT_TRUE(fs::create_directory(own));
  ASSERT_EQ(chmod(own.c_str(), 0755), 0);
  std::ofstream(own / "keep") << "the user's";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    bool serves;
  };
  const std::vector<Case> cases = {
      {"the user's, too wide", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0755); }, true},
      {"a link to the user's folder", [&](const fs::path& p) { fs::create_directory_symlink(own, p); }, false},
      {"a file", [](const fs::path& p) { std::ofstream(p) << "x"; }, false},
      {"another user's folder",
       [](const fs::path& p) {
         fs::create_directory(p);
         chmod(p.c_str(), 0700);
         static_cast<void>(chown(p.c_str(), kOtherUser, kOtherUser));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = m_root / c.name;
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path sub = shared / ("fyrne-" + std::to_string(geteuid()));
    c.plant(sub);
    if (!c.serves && geteuid() != 0 && std::string(c.name) == "another user's folder") {
      continue;
    }
    const PrivateFolder found = privateFolderFor(shared.string());
    if (c.serves) {
      EXPECT_EQ(found.path, sub.string()) << found.problem;
      EXPECT_EQ(modeOf(sub), 0700u) << "narrowed";
    } else {
      EXPECT_TRUE(found.path.empty()) << found.path;
      EXPECT_FALSE(found.problem.empty());
    }
  }
  EXPECT_EQ(modeOf(own), 0755u) << "a link's target is not narrowed";
  EXPECT_TRUE(fs::exists(own / "keep"));
}

// Sets environment variables for one test and puts back what was there.
class VariableGuard {
public:
  ~VariableGuard() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (m_saved.find(name) == m_saved.end()) {
      const char* old = std::getenv(name.c_str());
      m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

// The user's own temporary folder lies in the user's cache folder, made when missing, so that a
// name another user took first in the system's temporary folder stops nothing; without a cache
// folder, the system's serves.
TEST_F(PrivateFolderTests, TheUsersOwnTemporaryFolderLiesWhereNoOtherUserCanTakeItsName) {
  const fs::path system = m_root / "tmp";
  ASSERT_TRUE(fs::create_directory(system));
  ASSERT_EQ(chmod(system.c_str(), 01777), 0);
  const std::string name = "fyrne-" + std::to_string(geteuid());
  VariableGuard environment;
  environment.set("TMPDIR", system.string());
  environment.set("XDG_CACHE_HOME", (m_root / "cache").string());
  if (geteuid() == 0) {
    ASSERT_TRUE(fs::create_directory(system / name));
    ASSERT_EQ(chown((system / name).c_str(), kOtherUser, kOtherUser), 0);
  }
  const PrivateFolder own = ownTemporaryFolder();
  EXPECT_EQ(own.path, (m_root / "cache" / name).string()) << own.problem;
  EXPECT_EQ(modeOf(m_root / "cache"), 0700u);
  EXPECT_EQ(modeOf(m_root / "cache" / name), 0700u);
  if (geteuid() == 0) {
    EXPECT_TRUE(fs::is_empty(system / name)) << "nothing is written in their folder";
    fs::remove(system / name);
  }

  environment.set("XDG_CACHE_HOME", std::nullopt);
  environment.set("HOME", std::nullopt);
  EXPECT_EQ(ownTemporaryFolder().path, (system / name).string()) << "no cache folder: the system's";
  environment.set("HOME", (m_root / "no home").string());
  EXPECT_EQ(ownTemporaryFolder().path, (system / name).string()) << "a cache folder that cannot be made";
}

}  // namespace
}  // namespace fyrne::platform
