/*
 * Checks how an entry at a path is classified and how one that is not the user's own file is
 * cleared out of the way. A table plants each kind of entry in a fresh temporary folder, asks for
 * its classification, sets it aside and then looks at what is left in the folder.
 */
#include "fyrne/platform/OwnFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fyrne::platform {
namespace {

namespace fs = std::filesystem;

// A user id other than that of the process; files can be given to it only when the test runs as
// root.
constexpr uid_t kAnotherUser = 65534;

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each kind of entry is told apart without following a link, and set aside without touching
// what a link points to or what a directory holds.
TEST(OwnFileTests, EntriesAreJudgedByThemselvesAndSetAsideWithoutFollowingLinks) {
  // mkdtemp replaces the X characters in place, so the string holds the real folder name only
  // after the call.
  std::string pattern = (fs::temp_directory_path() / "own-file-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path target = root / "target.txt";
  std::ofstream(target) << "the user's own";

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    EntryTrust trust;
    bool keptAside;  // a directory is renamed, everything else removed
  };
  // The order of the rows does not matter, as each entry has its own name. Both link rows expect
  // kLink whether or not the target exists.
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, EntryTrust::kMissing, false},
      {"own file", [](const fs::path& p) { std::ofstream(p) << "mine"; }, EntryTrust::kOwnFile, false},
      {"link to own file", [&](const fs::path& p) { fs::create_symlink(target, p); }, EntryTrust::kLink, false},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(root / "none", p); }, EntryTrust::kLink, false},
      {"directory",
       [](const fs::path& p) {
         fs::create_directory(p);
         std::ofstream(p / "inside") << "kept";
       },
       EntryTrust::kDirectory, true},
      {"pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, EntryTrust::kSpecial, false},
      {"another user's file",
       [](const fs::path& p) {
         std::ofstream(p) << "theirs";
         // The result is dropped because the call fails without root, and that row is skipped
         // then.
         static_cast<void>(chown(p.c_str(), kAnotherUser, kAnotherUser));
       },
       EntryTrust::kOthersFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without root the file would still belong to the user and be judged kOwnFile.
    if (c.trust == EntryTrust::kOthersFile && geteuid() != 0) {
      continue;
    }
    const fs::path entry = root / (std::string("entry ") + c.name);
    c.plant(entry);
    EXPECT_EQ(entryTrust(entry.string()), c.trust) << describeEntryTrust(entryTrust(entry.string()));
    // The user's own file is what a caller may use, so it is not set aside and stays until the
    // folder is removed.
    if (c.trust == EntryTrust::kOwnFile) {
      continue;
    }
    // An empty string reports success, also for the row where nothing was planted.
    EXPECT_EQ(setAsideEntry(entry.string()), "");
    EXPECT_EQ(entryTrust(entry.string()), EntryTrust::kMissing);
    std::vector<fs::path> aside;
    for (const fs::directory_entry& item : fs::directory_iterator(root)) {
      // A renamed directory stays beside its old place: "entry directory" becomes ".entry
      // directory." plus more text, ending in ".set-aside". The dot after the name keeps one row
      // from matching another whose name merely starts the same.
      if (item.path().filename().string().starts_with(".entry " + std::string(c.name) + ".")) {
        aside.push_back(item.path());
      }
    }
    if (c.keptAside) {
      // An ASSERT, because the lines below index the first element.
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(aside[0].filename().string().ends_with(".set-aside")) << aside[0];
      EXPECT_EQ(readWhole(aside[0] / "inside"), "kept");
    } else {
      EXPECT_TRUE(aside.empty());
    }
  }
  // Checked after all rows, so neither judging nor removing the link may have changed the file it
  // points to.
  EXPECT_EQ(readWhole(target), "the user's own");
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
}  // namespace fyrne::platform
