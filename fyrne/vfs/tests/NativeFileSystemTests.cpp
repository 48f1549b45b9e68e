/*
 * Checks the native file system on a POSIX host: path ownership, attribute bits, times, volume
 * space, copying, system folders, temporary names, owner-only streams and directory listings.
 * Tests often go through a File to its adapter, because the adapter's behaviour can differ from
 * that of File itself, as copying shows. Expected values come from entries the tests create, with
 * modes set explicitly where they matter, so the umask does not decide the outcome. Tests that
 * depend on environment variables change them through an EnvironmentGuard.
 */
#include "fyrne/vfs/NativeFileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/platform/UserFolders.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileIteratorAdapter.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/NativeFile.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

namespace fyrne::vfs {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::nativeFile;

// Uses lstat, so a link reports its own mode and not that of its target. The mask also keeps the
// set-ID and sticky bits, which makes a comparison with 0700 exact. A failed lookup gives 0, which
// can't be taken for 0600 or 0700.
mode_t entryModeOf(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// With false as the second argument owns judges the form of the path alone; with true the entry
// must also exist, which is why "missing.txt" is refused.
TEST(NativeFileSystemTests, OwnsPathsWithoutPrefixOrWithADriveLetter) {
  TempFolder folder;
  folder.write("there.txt", "");
  const auto& native = NativeFileSystem::instance();
  EXPECT_EQ(native->getPrefix(), "");
  EXPECT_TRUE(native->owns(Path("C:/Windows"), false));
  EXPECT_TRUE(native->owns(Path("relative/x"), false));
  EXPECT_TRUE(native->owns(Path("/abs/x"), false));
  // One letter before the colon reads as a drive, while the longer "res" is a prefix the native
  // file system does not claim.
  EXPECT_FALSE(native->owns(Path("res:/app.fgui"), false));
  EXPECT_TRUE(native->owns(folder.path("there.txt"), true));
  EXPECT_FALSE(native->owns(folder.path("missing.txt"), true));
  EXPECT_EQ(native->getRoots(), std::vector<Path>{Path("/")});

  File foreign = native->getFile(Path("res:/app.fgui"));
  EXPECT_FALSE(foreign.path().valid()) << "a path it does not own gives the invalid File";
  EXPECT_FALSE(native->getFile(Path()).exists());
}

// The bits can be read off the table. 0x4B is 0x40 + 0x08 + 0x02 + 0x01; losing write permission
// leaves 0x49, so 0x02 is writable, and execute permission adds 0x04 to make 0x4F. A directory has
// 0x80 in place of the file bit 0x40, and a link has 0x20 in place of either.
TEST(NativeFileSystemTests, AttributesComeFromTheEntryItself) {
  TempFolder folder;
  folder.write("plain.txt", "x");
  folder.write("readonly.txt", "x");
  folder.write("tool.sh", "x");
  folder.write(".hidden", "x");
  fs::create_directory(folder.native("dir"));
  fs::permissions(folder.native("plain.txt"), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(folder.native("readonly.txt"), fs::perms::owner_read | fs::perms::group_read);
  fs::permissions(folder.native("tool.sh"), fs::perms::owner_all);
  fs::permissions(folder.native("dir"), fs::perms::owner_all);
  fs::permissions(folder.native(".hidden"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory_symlink(folder.native("dir"), folder.native("dirlink"));
  fs::create_symlink(folder.native("plain.txt"), folder.native("filelink"));
  // The dangling link gets the same value as the two working ones, which shows that the target is
  // not consulted.
  fs::create_symlink(folder.native("gone"), folder.native("dangling"));

  struct Case {
    const char* name;
    FileAttributes expected;
  };
  const Case cases[] = {
      {"plain.txt", 0x4B},    // readable, writable, exists, file
      {"readonly.txt", 0x49}, // no write permission
      {"tool.sh", 0x4F},      // executable
      {".hidden", 0x5B},      // hidden by its leading "."
      {"dir", 0x8F},
      {"dirlink", 0x2F},      // a link, not the directory behind it
      {"filelink", 0x2F},
      {"dangling", 0x2F},
      {"missing", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nativeFile(folder.path(c.name)).attributes(), c.expected);
  }
  const FileAttributes root = nativeFile(Path("/")).attributes();
  // 0x180 is the directory bit 0x80 together with 0x100, which marks a root; the last check makes
  // sure an ordinary directory lacks it.
  EXPECT_EQ(root & 0x180u, 0x180u) << "a root directory and nothing more";
  EXPECT_EQ(nativeFile(Path("C:/")).attributes(), root) << "a drive root is the root";
  EXPECT_EQ(nativeFile(folder.path("dir")).attributes() & 0x100u, 0u);
}

TEST(NativeFileSystemTests, SizesAndTimes) {
  TempFolder folder;
  folder.write("five.txt", "12345");
  fs::create_directory(folder.native("dir"));
  File five = nativeFile(folder.path("five.txt"));
  EXPECT_EQ(five.size(), 5u);
  EXPECT_EQ(nativeFile(folder.path("dir")).size(), 0u);
  EXPECT_EQ(nativeFile(folder.path("missing")).size(), 0u);

  // Times are nanoseconds since 1970. The odd fraction 123456789 would be lost if the value passed
  // through seconds, milliseconds or microseconds on its way to the disk and back.
  const long long time = 1600000000LL * 1000000000LL + 123456789;
  for (const char* name : {"five.txt", "dir"}) {
    SCOPED_TRACE(name);
    File file = nativeFile(folder.path(name));
    EXPECT_TRUE(file.setLastWriteTime(time));
    EXPECT_EQ(file.lastWriteTime(), time);
  }
  // Minus 1.5 seconds tests the split into whole seconds and nanoseconds. The nanosecond part of a
  // POSIX time can't be negative, so the value has to become -2 seconds plus 500000000
  // nanoseconds; cutting towards zero would not work.
  EXPECT_TRUE(five.setLastWriteTime(-1500000000LL)) << "before 1970";
  EXPECT_EQ(five.lastWriteTime(), -1500000000LL);
  File missing = nativeFile(folder.path("missing"));
  EXPECT_FALSE(missing.setLastWriteTime(time));
  // A missing file reports 0, the same number as the start of 1970, so the time alone does not
  // tell whether the file exists.
  EXPECT_EQ(missing.lastWriteTime(), 0);
}

TEST(NativeFileSystemTests, VolumeSpace) {
  TempFolder folder;
  folder.write("f", "x");
  File file = nativeFile(folder.path("f"));
  // Only relations are checked, as the real numbers depend on the machine. Usable space may be
  // lower than free space, because a volume can hold back blocks from ordinary users.
  EXPECT_GT(file.freeSpace(), 0u);
  EXPECT_GE(file.adapter().getTotalSpace(), file.freeSpace());
  EXPECT_LE(file.adapter().getUsableSpace(), file.freeSpace());
  // With the parent folder missing there is no volume to ask, and the answer is 0 instead of an
  // error.
  EXPECT_EQ(nativeFile(folder.path("missing/f")).freeSpace(), 0u);
  EXPECT_EQ(file.adapter().getNativePath().value(), folder.native("f").string());
}

// The adapter's copyFile has two routes. The system's copy refuses an existing target, while the
// streaming route overwrites it, so a caller that wants one behaviour has to deal with the target
// first.
TEST(NativeFileSystemTests, CopyFileUsesTheSystemWithinAndStreamsAcross) {
  TempFolder folder;
  folder.write("source.txt", "content");
  folder.write("empty.txt", "");
  folder.write("existing.txt", "old");
  File sourceFile = nativeFile(folder.path("source.txt"));

  EXPECT_EQ(sourceFile.adapter().copyFile(nativeFile(folder.path("existing.txt"))).error().message(),
            "File exists");
  EXPECT_EQ(folder.read("existing.txt"), "old");

  // Putting "C:" before the absolute path names the same file on disk but sends the copy down the
  // streaming route.
  const Path driveTarget = Path("C:" + folder.native("existing.txt").string());
  EXPECT_TRUE(sourceFile.adapter().copyFile(nativeFile(driveTarget))) << "a drive letter streams and overwrites";
  EXPECT_EQ(folder.read("existing.txt"), "content");

  // Zero bytes are an edge case for streams: inserting an empty stream buffer with operator<< sets
  // failbit, so a copy that relied on it would report failure.
  File empty = nativeFile(folder.path("empty.txt"));
  EXPECT_TRUE(empty.adapter().copyFile(nativeFile(Path("C:" + folder.native("copy.txt").string()))))
      << "an empty file streams too";
  EXPECT_TRUE(fs::exists(folder.native("copy.txt")));

  const std::string archive = test::craftZip({test::entry("a.txt", "a")});
  folder.write("a.zip", archive);
  auto zip = ZipFileSystem::create("arc", nativeFile(folder.path("a.zip")));
  // The target lies inside an archive, which offers no output stream, so the copy fails on opening
  // and not on writing.
  EXPECT_EQ(sourceFile.adapter().copyFile(zip->getFile(Path("arc:/b.txt"))).error().message(),
            "Failed to create output stream");
}

TEST(NativeFileSystemTests, SystemPaths) {
  test::EnvironmentGuard environment;
  // The values use backslashes as on Windows, and the resulting paths must equal their forward
  // slash forms. The documents folder is derived from the profile folder.
  environment.set("USERPROFILE", "C:\\Users\\a");
  environment.set("LOCALAPPDATA", "C:\\Users\\a\\AppData\\Local");
  const auto& native = NativeFileSystem::instance();
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kUserProfile), Path("C:/Users/a"));
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kDocuments), Path("C:/Users/a/Documents"));
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kLocalAppData), Path("C:/Users/a/AppData/Local"));

  // The HOME and XDG names are cleared as well, because the lookup could otherwise answer from
  // them and hide the case without settings.
  for (const char* name : {"USERPROFILE", "LOCALAPPDATA", "HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME"}) {
    environment.set(name, std::nullopt);
  }
  EXPECT_FALSE(native->getSystemPath(SystemPathKind::kUserProfile).valid());
  // Without a profile folder there is nothing to put "Documents" under, and the result is an
  // invalid path, not a relative one.
  EXPECT_FALSE(native->getSystemPath(SystemPathKind::kDocuments).valid());
  EXPECT_FALSE(native->getSystemPath(static_cast<SystemPathKind>(6)).valid());

  EXPECT_EQ(native->getSystemPath(SystemPathKind::kCurrentDirectory), Path(fs::current_path().string()));
  // The user's own subfolder of the user's cache folder, else of the system's temporary folder,
  // also where that is the user's.
  TempFolder temporary;
  // Works only while HOME and XDG_CACHE_HOME are still unset, since a known cache folder takes
  // precedence over the temporary one.
  environment.set("TMPDIR", temporary.native().string());
  // The effective user ID keeps users of a shared temporary folder apart; for ID 1000 the name is
  // "fyrne-1000".
  const std::string name = "fyrne-" + std::to_string(geteuid());
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kTempDirectory).text(), (temporary.native() / name).string());
  // TMPDIR stays set here, so this also proves which of the two wins.
  environment.set("XDG_CACHE_HOME", temporary.native("cache").string());
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kTempDirectory).text(), (temporary.native("cache") / name).string());
  // This is the name of the test program itself, so renaming that program has to be followed here.
  EXPECT_EQ(native->getSystemPath(SystemPathKind::kExecutable).filename(), "fyrne_vfs_tests");
}

TEST(NativeFileSystemTests, TemporaryFileNames) {
  TempFolder folder;
  folder.write("file.txt", "");
  // A separate instance gives a known address to compare the tail of the name with.
  auto instance = NativeFileSystem::create();
  auto first = instance->getTempFile(folder.path());
  auto second = instance->getTempFile(folder.path());
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Both names are views into the paths held by first and second, which therefore have to stay
  // alive for the comparisons below.
  const std::string_view a = first->path().filename();
  const std::string_view b = second->path().filename();
  // Asserted and not merely expected, because begin() + 24 and substr(24) below need at least that
  // many characters.
  ASSERT_GT(a.size(), 24u);
  EXPECT_TRUE(std::all_of(a.begin(), a.begin() + 24, [](char c) { return c >= 'a' && c <= 'z'; }));
  EXPECT_NE(a.substr(0, 24), b.substr(0, 24));
  EXPECT_EQ(a.substr(24), b.substr(24)) << "the tail names the instance";
  // The tail is the instance's address in decimal, so two file systems alive at once in one
  // process can't share a tail.
  EXPECT_EQ(a.substr(24), std::to_string(reinterpret_cast<std::uintptr_t>(instance.get())));
  EXPECT_FALSE(first->exists()) << "the file is not created";

  // The user's own temporary folder in the cache folder.
  test::EnvironmentGuard environment;
  fs::create_directory(folder.native("tmp"));
  // Mode 01777 is the usual one for a system's temporary folder: all users may create entries, but
  // the sticky bit stops them from removing each other's.
  fs::permissions(folder.native("tmp"), fs::perms::all | fs::perms::sticky_bit);
  environment.set("TMPDIR", folder.native("tmp").string());
  environment.set("XDG_CACHE_HOME", folder.native("cache").string());
  const fs::path privateTemp = folder.native("cache") / ("fyrne-" + std::to_string(geteuid()));
  EXPECT_EQ(instance->getTempFile(folder.path("file.txt"))->path().parent().text(), privateTemp.string())
      << "a directory argument that is no directory falls back to the user's private temporary folder";
  EXPECT_EQ(instance->getTempFile(Path("res:/x"))->path().parent().text(), privateTemp.string());
  // The test made neither the cache folder nor the one inside it, so the call created them, and
  // the inner one is closed to other users.
  EXPECT_EQ(entryModeOf(privateTemp), 0700u);

  // A link put in its place is not followed: the system's temporary folder serves then, and
  // where a link stands there too, there is no temporary folder.
  const fs::path systemTemp = folder.native("tmp") / ("fyrne-" + std::to_string(geteuid()));
  // fs::remove deletes a directory only when it is empty. It is, because getTempFile hands out
  // names without creating files.
  fs::remove(privateTemp);
  fs::create_directory(folder.native("elsewhere"));
  fs::create_directory_symlink(folder.native("elsewhere"), privateTemp);
  EXPECT_EQ(instance->getTempFile(Path("res:/x"))->path().parent().text(), systemTemp.string());
  fs::remove(systemTemp);
  fs::create_directory_symlink(folder.native("elsewhere"), systemTemp);
  // Links now stand in both places, so the call has to fail instead of falling back to a folder
  // others might reach.
  EXPECT_EQ(instance->getTempFile(Path("res:/x")).error().message(), "Failed to get temp directory path");
  EXPECT_NE(entryModeOf(folder.native("elsewhere")), 0700u) << "the link's target is not narrowed";

  // The link in the cache folder still stands, which leaves TMPDIR as the only choice, and that
  // folder does not exist.
  environment.set("TMPDIR", folder.native("missing").string());
  EXPECT_EQ(instance->getTempFile(Path()).error().message(), "Failed to get temp directory path");
}

// An owner-only stream writes only a regular file of the user's, reached without a link, and
// leaves it mode 0600; what it refuses it leaves as it was.
TEST(NativeFileSystemTests, OwnerOnlyStreamsRefuseLinksAndOtherUsersFiles) {
  TempFolder folder;
  folder.write("target.txt", "the user's own");
  struct Case {
    const char* name;
    // Puts the entry in place before the stream is opened; the case named "nothing" leaves the
    // path free.
    std::function<void(const fs::path&)> plant;
    bool append;
    std::optional<std::string> written;  // the file's content after "new", none when refused
  };
  // The cases cover a new file, the user's own file truncated and appended to, and five kinds of
  // entry that must be refused. The pipe has a special risk: a plain open for writing would block,
  // since nobody reads from it, and the test would hang.
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, false, "new"},
      {"own file, 0644, truncated",
       [](const fs::path& p) {
         // Longer than what is written, so that bytes left past it show.
         std::ofstream(p) << "older content";
         fs::permissions(p, fs::perms(0644));
       },
       false, "new"},
      {"own file, appended", [](const fs::path& p) { std::ofstream(p) << "old"; }, true, "oldnew"},
      {"link to the user's file", [&](const fs::path& p) { fs::create_symlink(folder.native("target.txt"), p); },
       true, std::nullopt},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(folder.native("none"), p); }, false,
       std::nullopt},
      {"directory", [](const fs::path& p) { fs::create_directory(p); }, false, std::nullopt},
      {"pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, false, std::nullopt},
      {"another user's file",
       [](const fs::path& p) {
         std::ofstream(p) << "theirs";
         // Only root may give a file to another user, so the loop skips this case for anyone else.
         // Without the change of owner the file would be the user's own and the stream would
         // rightly open.
         static_cast<void>(chown(p.c_str(), 65534, 65534));
       },
       false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.name) == "another user's file" && geteuid() != 0) {
      continue;
    }
    const std::string name = std::string("entry ") + c.name;
    c.plant(folder.native(name));
    File file = NativeFileSystem::instance()->getFile(folder.path(name));
    std::unique_ptr<std::ostream> stream = file.openOutputStream(c.append, WriteAccess::kOwnerOnly);
    // A refusal shows as a null stream, so callers have to test the pointer before writing.
    if (!c.written) {
      EXPECT_EQ(stream, nullptr);
      continue;
    }
    ASSERT_NE(stream, nullptr);
    *stream << "new";
    // Destroying the stream flushes and closes it. Reading the file before that could miss the
    // buffered bytes.
    stream.reset();
    EXPECT_EQ(folder.read(name), *c.written);
    // Holds for the file that started out as 0644 too, so opening an existing file narrows its
    // mode.
    EXPECT_EQ(entryModeOf(folder.native(name)), 0600u);
  }
  // The link case opened for appending, so a followed link would have added "new" to this file.
  EXPECT_EQ(folder.read("target.txt"), "the user's own");
  if (geteuid() == 0) {
    EXPECT_EQ(folder.read("entry another user's file"), "theirs") << "a refused file is not truncated";
  }
}

TEST(NativeFileSystemTests, ListingsAndIterators) {
  TempFolder folder;
  folder.write("d/file.txt", "");
  fs::create_directory(folder.native("d/sub"));
  fs::create_directory_symlink(folder.native("d/sub"), folder.native("d/link"));

  std::vector<std::pair<std::string, bool>> children;
  nativeFile(folder.path("d")).adapter().forEachChild(
      [&children](std::string_view name, bool isDirectory) { children.emplace_back(name, isDirectory); });
  std::sort(children.begin(), children.end());
  // The link points to a directory but is listed as no directory, in line with its attributes, so
  // recursive code does not descend into it.
  EXPECT_EQ(children, (std::vector<std::pair<std::string, bool>>{{"file.txt", false}, {"link", false}, {"sub", true}}));

  auto iterator = nativeFile(folder.path("d")).adapter().getChildIterator();
  ASSERT_NE(iterator, nullptr);
  // Cloning does not restart the listing. Both iterators stand on one shared enumeration, so
  // advancing either moves the other as well.
  auto clone = iterator->clone();
  // Copied into a string so that the first name is still there to compare after the enumeration
  // moves on.
  const std::string firstName(iterator->getName());
  clone->advance();
  EXPECT_NE(iterator->getName(), firstName) << "a clone shares the enumeration";
  EXPECT_EQ(iterator->getName(), clone->getName());
  int left = 0;
  for (; iterator->isValid(); iterator->advance()) {
    EXPECT_EQ(iterator->isDirectory(), iterator->getName() == "sub");
    EXPECT_GT(iterator->getLastWriteTime(), 0);
    ++left;
  }
  // The directory has three entries and the clone's advance above used up the first, which leaves
  // two for this loop.
  EXPECT_EQ(left, 2);
  EXPECT_FALSE(clone->isValid());
  EXPECT_EQ(clone->getName(), "");

  fs::create_directory(folder.native("empty"));
  auto empty = nativeFile(folder.path("empty")).adapter().getChildIterator();
  // An empty directory gives an iterator that is invalid from the start, while a missing one gives
  // null. Callers have to check the pointer first and then isValid.
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->isValid());

  File missing = nativeFile(folder.path("missing"));
  EXPECT_EQ(missing.adapter().getChildIterator(), nullptr);
  // forEachChild has no result to report a missing directory with; it simply makes no calls.
  int calls = 0;
  missing.adapter().forEachChild([&calls](std::string_view, bool) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(NativeFileSystemTests, LongPathsAreEnabledUnlessATestSaysOtherwise) {
  EXPECT_TRUE(NativeFileSystem::isLongPathsEnabled());
  platform::setLongPathsEnabledForTesting(false);
  EXPECT_FALSE(NativeFileSystem::isLongPathsEnabled());
  // The setting is global to the process, so it is put back to the enabled state for tests that
  // run later. A failed EXPECT does not leave the function, so this line is still reached.
  platform::setLongPathsEnabledForTesting(true);
}

}  // namespace
}  // namespace fyrne::vfs
