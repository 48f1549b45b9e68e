#include "fyrne/platform/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

TEST_F(PrivateFolderTests, AFolderOthersCanWriteGetsASubfolderOfTheUsersAlone) {
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    bool shared;
  };
  const std::vector<Case> cases = {
      {"sticky and world-writable, as the system's", 01777, false, true},
      {"group-writable", 0770, false, true},
      {"another user's, closed to others", 0755, true, true},
      {"the user's, closed to others", 0755, false, false},
      {"the user's alone", 0700, false, false},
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
    EXPECT_EQ(othersCanWrite(folder.string()), c.shared);
    const PrivateFolder found = privateFolderFor(folder.string());
    ASSERT_FALSE(found.path.empty()) << found.problem;
    if (!c.shared) {
      EXPECT_EQ(found.path, folder.string());
      EXPECT_EQ(modeOf(folder), c.mode) << "a private folder is used as it is";
      continue;
    }
    const fs::path expected = folder / ("fyrne-" + std::to_string(geteuid()));
    EXPECT_EQ(found.path, expected.string());
    EXPECT_EQ(modeOf(expected), 0700u);
    EXPECT_EQ(ownerOf(expected), geteuid());
    // Asked again, the same folder serves.
    EXPECT_EQ(privateFolderIn(folder.string()).path, expected.string());
  }
  EXPECT_TRUE(othersCanWrite((m_root / "missing").string()));
  EXPECT_TRUE(privateFolderFor("").path.empty());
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

}  // namespace
}  // namespace fyrne::platform
