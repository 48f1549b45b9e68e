#include "fyrne/platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/platform/PrivateGroup.h"

namespace fyrne::platform {
namespace {

namespace fs = std::filesystem;

// A user id that is not the process's: the tests run as root, which may give files away.
constexpr uid_t kOtherUser = 65534;

// The group database of a machine where the user's group (the process's) has another member,
// unless a test says otherwise.
GroupDatabase sharedGroupDatabase() {
  return {{{"me", geteuid(), getegid()}, {"someone", kOtherUser, kOtherUser}}, {{getegid(), {"me", "someone"}}}};
}

class PrivateFolderTests : public ::testing::Test {
protected:
  // The test's folder lies where other users can reach it, as a home folder of mode 0755 does:
  // below a folder no one else may enter, every folder would be the user's own.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    setGroupDatabaseForTesting(sharedGroupDatabase());
  }
  void TearDown() override {
    clearGroupDatabaseForTesting();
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
    const fs::path sub = folder / ("fyrne-" + std::to_string(geteuid()));
    const std::string checked = privateFolderProblem(folder.string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(sub))) << "the check makes nothing";
    const PrivateFolder found = privateFolderFor(folder.string());
    EXPECT_EQ(checked, found.problem) << "the check answers as the folder's use";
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

// A link on the way is judged where it lies and where it leads, and so is a link in the way
// a link leads: a link behind a link that lies in a folder others can rename in refuses the
// folder, as another user could swap it after the check. Every folder that the path passes
// through, as the system follows it, is judged; one the links only name is not.
TEST_F(PrivateFolderTests, EveryLinkOnTheWayIsJudgedWhereItLiesAndWhereItLeads) {
  const fs::path open = m_root / "open";
  const fs::path sticky = m_root / "sticky";
  const fs::path own = m_root / "own";
  for (const auto& [folder, mode] : {std::pair{open, 0777}, {sticky, 01777}, {own, 0700}}) {
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
  }
  ASSERT_TRUE(fs::create_directories(open / "inside"));
  ASSERT_TRUE(fs::create_directories(own / "final"));
  // Links of the user's: in the open folder, in the sticky one, and in the user's own.
  fs::create_directory_symlink(own, open / "to-own");
  fs::create_directory_symlink(own, sticky / "to-own");
  fs::create_directory_symlink(open / "inside", own / "to-inside");
  fs::create_directory_symlink(own, own / "to-own");
  fs::create_directory_symlink("../open/to-own/final", own / "through-open");
  fs::create_directory_symlink("../sticky/to-own/final", own / "through-sticky");
  fs::create_directory_symlink(own / "through-open", m_root / "pick");
  fs::create_directory_symlink("to-own/../own/final", own / "steps-up");
  const std::string refused = "Others can rename files in " + open.string() + ": pick a folder only you can change";
  struct Case {
    const char* name;
    fs::path folder;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"a link that lies where others can rename", open / "to-own", refused},
      {"a link that leads where others can rename", own / "to-inside", refused},
      {"a link behind a link that lies where others can rename", m_root / "pick", refused},
      {"a relative link through a link where others can rename", own / "through-open", refused},
      {"a link of the user's in a sticky folder", own / "through-sticky", ""},
      {"a link to the user's folder in the user's folder", own / "to-own", ""},
      {"a step up goes back where the link led", own / "steps-up", ""},
      {"a step up written after a link", own / "to-own" / ".." / "own", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(renameProblem(c.folder.string()), c.problem);
  }

  // Another user's link in the sticky folder, or a folder of theirs where a link leads, can be
  // swapped by them: refused, and nothing is made behind it.
  if (geteuid() != 0) {
    return;
  }
  const fs::path theirs = m_root / "theirs";
  ASSERT_TRUE(fs::create_directory(theirs));
  ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  fs::create_directory_symlink(own, sticky / "their-link");
  ASSERT_EQ(lchown((sticky / "their-link").c_str(), kOtherUser, kOtherUser), 0);
  fs::create_directory_symlink("../sticky/their-link/final", own / "through-their-link");
  fs::create_directory_symlink(theirs, own / "to-theirs");
  const std::string notMine = " belongs to user 65534: pick a folder only you can change";
  EXPECT_EQ(renameProblem((own / "through-their-link").string()), (sticky / "their-link").string() + notMine);
  EXPECT_EQ(privateFolderFor((own / "to-theirs").string()).problem, theirs.string() + notMine);
  // The swap the check foresaw: the link behind the link now leads into their folder.
  fs::remove(open / "to-own");
  fs::create_directory_symlink(theirs, open / "to-own");
  ASSERT_TRUE(fs::create_directory(theirs / "final"));
  ASSERT_EQ(chmod((theirs / "final").c_str(), 0777), 0);
  EXPECT_EQ(privateFolderFor((m_root / "pick").string()).problem, refused);
  EXPECT_TRUE(fs::is_empty(theirs / "final")) << "nothing is made in their folder";
}

// Writes an access ACL on `folder` that gives the user `other` all rights, as setfacl does;
// false when the file system keeps none.
bool grantAll(const fs::path& folder, uid_t other) {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t perm;
    std::uint32_t id;
  };
  constexpr std::uint32_t kNoId = 0xffffffffU;
  const Entry entries[] = {{0x01, 7, kNoId}, {0x02, 7, other}, {0x04, 7, kNoId}, {0x10, 7, kNoId}, {0x20, 0, kNoId}};
  std::string value(4, '\0');
  const std::uint32_t version = 2;
  std::memcpy(value.data(), &version, 4);
  value.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return setxattr(folder.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

// A folder no other user can reach, or whose group is the user's alone, is the user's own and
// serves as it is: a folder of mode 0777 below a folder of the user's that no one else may
// enter (as a drive's folders show below a private mount folder), and a group-writable folder
// of the user's private group (as every new folder is where each user has a group of their own
// and a umask of 002). A group with another member, an ACL that names another user, or a folder
// on the way that others may enter makes it shared again.
TEST_F(PrivateFolderTests, AFolderNoOtherUserCanReachOrWriteIsTheUsersOwn) {
  const GroupDatabase privateGroup{{{"me", geteuid(), getegid()}, {"someone", kOtherUser, kOtherUser}},
                                   {{getegid(), {}}}};
  const GroupDatabase listsTheUserAlone{{{"me", geteuid(), getegid()}}, {{getegid(), {"me"}}}};
  const GroupDatabase anothersPrimary{{{"me", geteuid(), getegid()}, {"someone", kOtherUser, getegid()}},
                                      {{getegid(), {}}}};
  const GroupDatabase listsAnother = sharedGroupDatabase();
  const GroupDatabase unknownMember{{{"me", geteuid(), getegid()}}, {{getegid(), {"me", "gone"}}}};
  struct Case {
    const char* name;
    mode_t above;  // of the folder that holds the picked one
    mode_t mode;   // of the picked folder
    const GroupDatabase* groups;
    bool acl;     // the picked folder's ACL gives another user all rights
    const char* refusedIn;  // where others can rename: "above", "folder", or empty when it serves
  };
  const std::vector<Case> cases = {
      {"0777 below a folder only the user may enter", 0700, 0777, &listsAnother, false, ""},
      {"0777 below a folder the private group may enter", 0750, 0777, &privateGroup, false, ""},
      {"0777 below a folder a group with another member may enter", 0750, 0777, &listsAnother, false, "folder"},
      {"0777 below a folder others may enter", 0701, 0777, &privateGroup, false, "folder"},
      {"group-writable, the user's private group", 0755, 0770, &privateGroup, false, ""},
      {"group-writable, the group lists the user alone", 0755, 0770, &listsTheUserAlone, false, ""},
      {"group-writable above and here, the user's private group", 0775, 0775, &privateGroup, false, ""},
      {"group-writable, another user's primary group", 0755, 0770, &anothersPrimary, false, "folder"},
      {"group-writable, the group lists another member", 0755, 0770, &listsAnother, false, "folder"},
      {"group-writable, the group lists a name no user has", 0755, 0770, &unknownMember, false, "folder"},
      {"group-writable above, the group lists another member", 0775, 0755, &listsAnother, false, "above"},
      {"the private group, an ACL for another user", 0755, 0770, &privateGroup, true, "folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setGroupDatabaseForTesting(*c.groups);
    const fs::path above = m_root / c.name;
    const fs::path folder = above / "picked";
    ASSERT_TRUE(fs::create_directories(folder));
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    ASSERT_EQ(chmod(above.c_str(), c.above), 0);
    if (c.acl && !grantAll(folder, kOtherUser)) {
      std::cout << "no ACLs here: " << c.name << " not checked\n";
      continue;
    }
    const std::string refused = std::string(c.refusedIn);
    const PrivateFolder found = privateFolderFor(folder.string());
    if (refused.empty()) {
      EXPECT_EQ(renameProblem(folder.string()), "");
      EXPECT_FALSE(othersCanWrite(folder.string()));
      EXPECT_EQ(found.path, folder.string()) << found.problem;
      EXPECT_TRUE(fs::is_empty(folder)) << "the folder serves as it is";
      continue;
    }
    const fs::path where = refused == "above" ? above : folder;
    EXPECT_EQ(found.problem, "Others can rename files in " + where.string() + ": pick a folder only you can change");
    EXPECT_TRUE(othersCanWrite(folder.string()));
  }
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
    const mode_t planted = modeOf(sub);
    const std::string checked = privateFolderProblem(shared.string());
    EXPECT_EQ(modeOf(sub), planted) << "the check narrows nothing";
    const PrivateFolder found = privateFolderFor(shared.string());
    EXPECT_EQ(checked, found.problem);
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

  // A home folder that the user's private group may write, as desktop systems with a group for
  // each user make it, holds the cache folder that serves; one whose group has another member
  // does not, and the system's folder serves.
  const fs::path home = m_root / "home";
  ASSERT_TRUE(fs::create_directory(home));
  ASSERT_EQ(chmod(home.c_str(), 0775), 0);
  environment.set("XDG_CACHE_HOME", (home / ".cache").string());
  setGroupDatabaseForTesting({{{"me", geteuid(), getegid()}}, {{getegid(), {}}}});
  EXPECT_EQ(ownTemporaryFolder().path, (home / ".cache" / name).string());
  setGroupDatabaseForTesting(sharedGroupDatabase());
  fs::remove_all(home / ".cache");
  EXPECT_EQ(ownTemporaryFolder().path, (system / name).string()) << "a home folder others can rename in";
  EXPECT_FALSE(fs::exists(home / ".cache" / name));

  environment.set("XDG_CACHE_HOME", std::nullopt);
  environment.set("HOME", std::nullopt);
  EXPECT_EQ(ownTemporaryFolder().path, (system / name).string()) << "no cache folder: the system's";
  environment.set("HOME", (m_root / "no home").string());
  EXPECT_EQ(ownTemporaryFolder().path, (system / name).string()) << "a cache folder that cannot be made";
}

}  // namespace
}  // namespace fyrne::platform
