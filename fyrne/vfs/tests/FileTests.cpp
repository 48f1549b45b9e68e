/*
 * Exercises File values against real temporary folders: filtered iteration, sorting, creation,
 * removal, copying, replacing writes and chunked reads, along with the pattern functions behind
 * the filters. Tests that touch the disk build their tree through a TempFolder, wrap its paths
 * with nativeFile and check the returned Result as well as what is left on disk, since a refused
 * operation must not damage its target. A File caches its attributes, so the order of queries and
 * changes matters: several tests query first on purpose to fill the cache, then expect the
 * operation to have dropped it. Small helpers turn results and iterators into plain strings that
 * compare and print well.
 */
#include "fyrne/vfs/File.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/detail/PatternMatch.h"
#include "support/FileSizeLimit.h"
#include "support/NativeFile.h"
#include "support/TempFolder.h"

namespace fyrne::vfs {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::nativeFile;
using test::TempFolder;

// Makes a view over the text without copying it, so the text has to outlive the call that receives
// the span. Literals and named strings do; a temporary string lives just to the end of the full
// expression.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Success maps to the word "success", so one string comparison covers both outcomes and a failing
// expectation prints the actual error text. The error is read only when the result holds no value.
std::string messageOf(const Result<Nothing>& result) {
  return result ? std::string("success") : std::string(result.error().message());
}

// Sorts the names because a directory enumeration promises no order. The sort is by byte, which
// puts ".a" before "one.a", and expected lists have to be written in that order. Each name is
// copied into a string, so it outlives the File it came from.
std::vector<std::string> listedNames(FileIterator iterator) {
  std::vector<std::string> names;
  for (const File& file : iterator) {
    names.emplace_back(file.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An invalid File belongs to the DummyFileSystem instance, so operations on it fail with a message
// or give an empty value and callers need no null check. The messages differ because each
// operation gives up at its own first failing step.
TEST(FileTests, InvalidFileDoesNotExistAndRefusesEveryOperation) {
  File file = File::invalid();
  EXPECT_FALSE(file.exists());
  EXPECT_EQ(file.attributes(), 0u);
  EXPECT_EQ(file.fileSystem(), DummyFileSystem::instance().get());

  TempFolder folder;
  folder.write("source.txt", "x");
  struct Case {
    const char* operation;
    Result<Nothing> result;
    const char* message;
  };
  // The operations run here, in table order and on the same file; the loop below just compares the
  // stored results. The string result is converted to Result<Nothing> to fit the table. For write,
  // the reported text carries two parts: the step that failed, then the cause, "Not supported".
  const Case cases[] = {
      {"readContentAsString", Result<Nothing>(file.readContentAsString()), "File does not exist"},
      {"readContent", file.readContent([](auto) { return true; }, 16), "File does not exist"},
      {"remove", file.remove(), "File doesn't exist or isn't writable"},
      {"removeDirectory", file.removeDirectory(), "Directory doesn't exist or isn't writable"},
      {"createFile", file.createFile(), "Failed to create file output stream"},
      {"createDirectory", file.createDirectory(), "Not supported"},
      {"write", file.write(bytesOf("data")), "Temp file not available: Not supported"},
      {"copyTo", file.copyTo(nativeFile(folder.path("copy.txt"))), "File doesn't exist or isn't readable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(messageOf(c.result), c.message);
  }

  std::vector<File> children;
  file.getChildren(children);
  EXPECT_TRUE(children.empty());
  // A default-constructed iterator is the end value, so this means the iteration is over before it
  // starts.
  EXPECT_TRUE(file.iterate() == FileIterator());
  EXPECT_EQ(file.openOutputStream(false), nullptr);
}

// A pattern has to cover the whole name, so "*.txt" rejects "notes.txt.bak". One star may match
// nothing, as "a*" accepts "a", but "a**" needs at least one more character: it rejects "a" and
// accepts "ab". An empty pattern does not match "a".
TEST(FileTests, PatternMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool caseSensitive;
    bool matches;
  };
  // The escaped cases are UTF-8. The question mark takes the three bytes \xE2\x82\xAC as one
  // character, so it counts code points, not bytes. Ignoring case must work beyond ASCII too:
  // \xC3\x89 and \xC3\xA9 are the upper and lower case forms of one letter.
  const Case cases[] = {
      {"*", "anything.bin", true, true},      {"*", "", true, true},
      {"a*", "a", true, true},                {"*.txt", ".txt", true, true},
      {"*.txt", "notes.txt.bak", true, false}, {"a?", "a", true, false},
      {"a?", "ab", true, true},               {"a**", "a", true, false},
      {"a**", "ab", true, true},              {"a*b*c", "aXbYc", true, true},
      {"a*b*c", "aXbY", true, false},         {"*.ZIP", "x.zip", true, false},
      {"*.ZIP", "x.zip", false, true},        {"\xC3\xA9?", "\xC3\xA9\xE2\x82\xAC", true, true},
      {"\xC3\x89*", "\xC3\xA9t\xC3\xA9", false, true},
      {"1_*.temp.protocol", "1_abc.temp.protocol", true, true},
      {"1_*.temp.protocol", "12_abc.temp.protocol", true, false},
      {"", "a", true, false},
  };
  for (const Case& c : cases) {
    // The quotes keep an empty pattern or name visible in the trace.
    SCOPED_TRACE(::testing::Message() << "'" << c.pattern << "' on '" << c.name << "'");
    EXPECT_EQ(detail::matchesPattern(c.name, c.pattern, c.caseSensitive), c.matches);
  }
  // Many stars stay cheap.
  EXPECT_FALSE(detail::matchesPattern(std::string(200, 'a'), "*a*a*a*a*a*a*a*a*b", true));

  using Pieces = std::vector<std::string_view>;
  // Pieces are cut at ";" and trimmed of spaces, tabs and line ends. Empty pieces are kept, so
  // ";;" gives three and "*.a;" gives two, yet a wholly empty list gives no piece at all.
  EXPECT_EQ(detail::splitPatternList(" *.a ;*.b"), (Pieces{"*.a", "*.b"}));
  EXPECT_EQ(detail::splitPatternList(";;"), (Pieces{"", "", ""}));
  EXPECT_EQ(detail::splitPatternList("*.a;"), (Pieces{"*.a", ""}));
  EXPECT_EQ(detail::splitPatternList("\t*.a\r\n"), (Pieces{"*.a"}));
  EXPECT_TRUE(detail::splitPatternList("").empty());
}

// A name is listed when at least one piece of the pattern list matches it. Case counts here, so
// "*.ZIP" does not find "x.zip".
TEST(FileTests, IterateFiltersByPatternListCaseSensitively) {
  TempFolder folder;
  for (const char* name : {"one.a", "two.b", "three.c", "x.zip", ".a"}) {
    folder.write(name, "");
  }
  const File directory = nativeFile(folder.path());
  using Names = std::vector<std::string>;
  EXPECT_EQ(listedNames(directory.iterate()), (Names{".a", "one.a", "three.c", "two.b", "x.zip"}));
  // The star may match nothing, so "*.a" also lists ".a"; a leading dot does not keep a name out
  // of the listing.
  EXPECT_EQ(listedNames(directory.iterate(" *.a ;*.b")), (Names{".a", "one.a", "two.b"}));
  EXPECT_EQ(listedNames(directory.iterate("*.ZIP")), Names{});
  // Three empty patterns match none of these names. That differs from calling iterate without an
  // argument, which lists everything.
  EXPECT_EQ(listedNames(directory.iterate(";;")), Names{});
  EXPECT_EQ(listedNames(directory.iterate("t*")), (Names{"three.c", "two.b"}));
}

// Two iterators from separate enumerations are equal when they stand on the same entry, and an
// exhausted one equals the default-constructed end. Range-based loops over a FileIterator depend
// on that second rule to stop.
TEST(FileTests, IteratorsCompareByCurrentEntry) {
  TempFolder folder;
  folder.write("only.txt", "");
  const File directory = nativeFile(folder.path());
  FileIterator it = directory.iterate();
  FileIterator other = directory.iterate();
  EXPECT_FALSE(it == FileIterator());
  EXPECT_TRUE(it == other) << "same current name";
  EXPECT_EQ((*it).path(), folder.path("only.txt"));
  ++it;
  EXPECT_TRUE(it == FileIterator());
  ++it;
  EXPECT_TRUE(it == FileIterator()) << "advancing at the end stays there";
  // The other iterator still stands on "only.txt": it has its own enumeration, which the steps
  // above did not move.
  EXPECT_FALSE(it == other);
  // A missing directory iterates as already finished, so a loop over it runs zero times instead of
  // failing.
  EXPECT_TRUE(nativeFile(folder.path("missing")).iterate() == FileIterator());
}

// The names are chosen so that each rule shows. Plain byte order would put "B" before "a", and a
// purely alphabetical order would mix "A.txt" in among the directories.
TEST(FileTests, LessDirectoriesFirstOrdersDirectoriesThenPathsIgnoringCase) {
  TempFolder folder;
  fs::create_directory(folder.native("B"));
  fs::create_directory(folder.native("a"));
  folder.write("c.txt", "");
  folder.write("A.txt", "");
  // A list instead of a vector, as getChildren has to fill either container. The list's own sort
  // member is used because std::sort needs random access iterators.
  std::list<File> children;
  nativeFile(folder.path()).getChildren(children);
  children.sort(File::lessDirectoriesFirst);
  std::vector<std::string> names;
  for (const File& child : children) {
    names.emplace_back(child.path().filename());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "B", "A.txt", "c.txt"}));

  // Equal values must compare false, or the function would break the strict weak ordering that
  // sorting relies on.
  EXPECT_FALSE(File::lessDirectoriesFirst(File::invalid(), File::invalid()));
  EXPECT_TRUE(File::lessDirectoriesFirst(File::invalid(), nativeFile(folder.path("c.txt"))))
      << "an invalid path counts as empty text";
}

// getChildren reports no error: a directory that can't be read and a path that is no directory
// both leave the container empty, so an empty result does not prove an empty directory.
TEST(FileTests, GetChildrenListsReadableDirectoriesOnly) {
  TempFolder folder;
  folder.write("d/x", "");
  folder.write("d/y", "");
  std::vector<File> children;
  nativeFile(folder.path("d")).getChildren(children);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].fileSystem(), NativeFileSystem::instance().get());

  // Removes the owner's read bit alone and keeps write and search permission, so the directory
  // still exists and only listing it is refused.
  fs::permissions(folder.native("d"), fs::perms::owner_read, fs::perm_options::remove);
  // Cleared so that the emptiness checked next speaks for the new call and not for the two
  // children found above.
  children.clear();
  nativeFile(folder.path("d")).getChildren(children);
  EXPECT_TRUE(children.empty()) << "a directory without the read bit is not listed";
  nativeFile(folder.path("d/x")).getChildren(children);
  EXPECT_TRUE(children.empty()) << "a file has no children";
}

// createFile makes an empty file where none exists and counts an existing file as success without
// touching its content.
TEST(FileTests, CreateFile) {
  TempFolder folder;
  folder.write("kept.txt", "content");
  fs::create_directory(folder.native("dir"));

  File kept = nativeFile(folder.path("kept.txt"));
  EXPECT_TRUE(kept.createFile());
  EXPECT_EQ(folder.read("kept.txt"), "content");

  File fresh = nativeFile(folder.path("fresh.txt"));
  // This query matters beyond its own check: it fills the attribute cache with "missing". If
  // createFile did not drop the cache, isFile below would still answer false.
  EXPECT_FALSE(fresh.exists());
  EXPECT_TRUE(fresh.createFile());
  EXPECT_TRUE(fresh.isFile()) << "the cache was invalidated";
  EXPECT_EQ(fresh.size(), 0u);

  EXPECT_EQ(messageOf(nativeFile(folder.path("dir")).createFile()), "A directory with the same name exists");
  // The stream object exists but could not open its file: that is a failure.
  File orphan = nativeFile(folder.path("missing/orphan.txt"));
  // The parent folder is missing and createFile does not make it, unlike createDirectory, which
  // creates the missing levels above its target.
  EXPECT_EQ(messageOf(orphan.createFile()), "Failed to create file output stream");
  EXPECT_FALSE(fs::exists(folder.native("missing/orphan.txt")));
}

// One call makes all three levels "a", "a/b" and "a/b/c". Repeating it succeeds, so callers need
// no check beforehand, while a file of the same name is an error.
TEST(FileTests, CreateDirectory) {
  TempFolder folder;
  folder.write("file", "");
  File nested = nativeFile(folder.path("a/b/c"));
  EXPECT_TRUE(nested.createDirectory());
  EXPECT_TRUE(nested.isDirectory());
  EXPECT_TRUE(nested.createDirectory()) << "an existing directory is success";
  EXPECT_EQ(messageOf(nativeFile(folder.path("file")).createDirectory()),
            "Can't create directory since a file with the same name exists");
}

TEST(FileTests, OwnerOnlyDirectoriesGetMode0700AndExistingOnesKeepTheirs) {
  TempFolder folder;
  // Masks the mode to the nine permission bits, so a set-group-ID bit inherited from a parent
  // folder does not upset the comparison.
  auto modeOf = [&](std::string_view name) { return fs::status(folder.native(name)).permissions() & fs::perms::all; };
  fs::create_directory(folder.native("shared"));
  // Gives the folder mode 0750, which differs from 0700, so that narrowing an existing folder by
  // mistake would show below.
  fs::permissions(folder.native("shared"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const fs::perms shared = modeOf("shared");

  File nested = nativeFile(folder.path("shared/a/b"));
  ASSERT_TRUE(nested.createDirectory(WriteAccess::kOwnerOnly));
  EXPECT_TRUE(nested.isDirectory());
  // Each level made on the way is checked, not just the last one. Otherwise "shared/a" could stay
  // open to the group while "shared/a/b" looks right.
  EXPECT_EQ(modeOf("shared/a"), fs::perms::owner_all);
  EXPECT_EQ(modeOf("shared/a/b"), fs::perms::owner_all);
  EXPECT_EQ(modeOf("shared"), shared) << "a folder that existed is left alone";
  EXPECT_TRUE(nested.createDirectory(WriteAccess::kOwnerOnly)) << "an existing directory is success";

  folder.write("file", "");
  // A file stands where a parent folder is needed, so no directory can be made below it.
  EXPECT_FALSE(nativeFile(folder.path("file/sub")).createDirectory(WriteAccess::kOwnerOnly));
}

// Each File keeps its own cached attributes. An operation refreshes the value it was called on,
// and other values for the same path stay stale until refreshAttributes is called.
TEST(FileTests, RemoveAndAttributeCaches) {
  TempFolder folder;
  folder.write("f.txt", "x");
  File first = nativeFile(folder.path("f.txt"));
  File second = nativeFile(folder.path("f.txt"));
  // Both caches have to be filled before the removal. Without the second query, second would first
  // look at the disk after the file had gone and the independence check below would fail.
  ASSERT_TRUE(first.exists());
  ASSERT_TRUE(second.exists());
  EXPECT_TRUE(first.remove());
  EXPECT_FALSE(first.exists());
  EXPECT_TRUE(second.exists()) << "caches of different values are independent";
  second.refreshAttributes();
  EXPECT_FALSE(second.exists());
  EXPECT_EQ(messageOf(first.remove()), "File doesn't exist or isn't writable");

  fs::create_directory(folder.native("dir"));
  // remove is for files; even an empty directory is refused here and needs removeDirectory.
  EXPECT_EQ(messageOf(nativeFile(folder.path("dir")).remove()), "File doesn't exist or isn't writable");
  folder.write("locked.txt", "x");
  // On POSIX, deleting a file takes write permission on its folder, not on the file. The refusal
  // below therefore comes from the file's own attributes, which must be checked before the system
  // is asked.
  fs::permissions(folder.native("locked.txt"), fs::perms::owner_read);
  EXPECT_EQ(messageOf(nativeFile(folder.path("locked.txt")).remove()), "File doesn't exist or isn't writable");
  EXPECT_TRUE(fs::exists(folder.native("locked.txt")));
}

// A tree counts as empty when it holds directories only, at whatever depth. A file three levels
// down is enough to refuse the whole removal, and that file must survive the attempt.
TEST(FileTests, RemoveDirectoryRemovesEmptyTreesOnly) {
  TempFolder folder;
  for (const char* dir : {"tree/a/b", "tree/a/c", "tree/d"}) {
    fs::create_directories(folder.native(dir));
  }
  EXPECT_TRUE(nativeFile(folder.path("tree")).removeDirectory());
  EXPECT_FALSE(fs::exists(folder.native("tree")));

  fs::create_directories(folder.native("full/a/b"));
  folder.write("full/a/b/file.txt", "x");
  EXPECT_EQ(messageOf(nativeFile(folder.path("full")).removeDirectory()), "Directory is not empty");
  EXPECT_TRUE(fs::exists(folder.native("full/a/b/file.txt")));

  EXPECT_EQ(messageOf(nativeFile(folder.path("missing")).removeDirectory()),
            "Directory doesn't exist or isn't writable");
}

TEST(FileTests, RemoveDirectoryNeverWalksIntoALinkedFolder) {
  TempFolder folder;
  fs::create_directories(folder.native("outside/empty"));
  fs::create_directories(folder.native("tree/sub"));
  // The linked folder holds nothing but an empty directory. A walk that followed the link would
  // find no file to stop it and would delete "outside/empty".
  fs::create_directory_symlink(folder.native("outside"), folder.native("tree/link"));

  File link = nativeFile(folder.path("tree/link"));
  EXPECT_TRUE(link.isLink());
  EXPECT_FALSE(link.isDirectory());

  // The link itself counts as content, just as a file would, so the tree is not empty.
  EXPECT_EQ(messageOf(nativeFile(folder.path("tree")).removeDirectory()), "Directory is not empty");
  EXPECT_TRUE(fs::exists(folder.native("outside/empty"))) << "the linked folder's content is left alone";
}

// copyTo replaces an existing file but refuses a directory or a read-only file, and the refused
// target keeps its content.
TEST(FileTests, CopyTo) {
  TempFolder folder;
  folder.write("source.txt", "new");
  folder.write("target.txt", "old");
  folder.write("locked.txt", "old");
  fs::permissions(folder.native("locked.txt"), fs::perms::owner_read);
  fs::create_directory(folder.native("dir"));
  File source = nativeFile(folder.path("source.txt"));

  EXPECT_TRUE(source.copyTo(nativeFile(folder.path("target.txt"))));
  EXPECT_EQ(folder.read("target.txt"), "new");
  EXPECT_TRUE(source.copyTo(nativeFile(folder.path("fresh.txt"))));
  EXPECT_EQ(folder.read("fresh.txt"), "new");
  EXPECT_EQ(messageOf(source.copyTo(nativeFile(folder.path("dir")))), "Target location exists as directory");
  EXPECT_EQ(messageOf(source.copyTo(nativeFile(folder.path("locked.txt")))), "Can't overwrite file at target location");
  EXPECT_EQ(folder.read("locked.txt"), "old");
  EXPECT_EQ(messageOf(nativeFile(folder.path("none")).copyTo(nativeFile(folder.path("x")))),
            "File doesn't exist or isn't readable");

  // A copy onto itself keeps the file.
  EXPECT_TRUE(source.copyTo(nativeFile(folder.path("source.txt"))));
  EXPECT_EQ(folder.read("source.txt"), "new");
}

// The second content is longer and the third is empty, so the file has to follow the new length
// both up and down.
TEST(FileTests, WriteReplacesTheTargetThroughATemporaryFileBesideIt) {
  TempFolder folder;
  File target = nativeFile(folder.path("doc.txt"));
  EXPECT_TRUE(target.write(bytesOf("first")));
  EXPECT_EQ(folder.read("doc.txt"), "first");
  EXPECT_TRUE(target.isFile()) << "the cache was invalidated";
  EXPECT_TRUE(target.write(bytesOf("second, longer")));
  EXPECT_EQ(folder.read("doc.txt"), "second, longer");
  // An empty span is a real write that leaves a file of zero bytes, not a request to do nothing.
  EXPECT_TRUE(target.write({}));
  EXPECT_EQ(folder.read("doc.txt"), "");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"doc.txt"}) << "no temporary file is left";

  // A rename replaces a file in one step only within one volume, so a temporary file meant for
  // that has to be placed in the target's own folder.
  auto temp = NativeFileSystem::instance()->getTempFile(folder.path());
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->path().parent(), folder.path()) << "the temporary file sits on the target's volume";
}

// An owner-only write has to end at mode 0600 whether the target is new or already readable by
// others, as "shared.conf" is with 0644.
TEST(FileTests, OwnerOnlyWriteGivesMode0600AlsoOverAReadableFile) {
  TempFolder folder;
  auto modeOf = [&](std::string_view name) {
    return std::filesystem::status(folder.native(name)).permissions() & std::filesystem::perms::all;
  };
  constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

  File fresh = nativeFile(folder.path("fresh.conf"));
  ASSERT_TRUE(fresh.write(bytesOf("token"), WriteAccess::kOwnerOnly));
  EXPECT_EQ(folder.read("fresh.conf"), "token");
  EXPECT_EQ(modeOf("fresh.conf"), kOwnerOnly);

  folder.write("shared.conf", "old");
  std::filesystem::permissions(folder.native("shared.conf"), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_write |
                                                                 std::filesystem::perms::group_read |
                                                                 std::filesystem::perms::others_read);
  File shared = nativeFile(folder.path("shared.conf"));
  ASSERT_TRUE(shared.write(bytesOf("secret"), WriteAccess::kOwnerOnly));
  EXPECT_EQ(folder.read("shared.conf"), "secret");
  EXPECT_EQ(modeOf("shared.conf"), kOwnerOnly) << "the replaced file's mode is not kept";
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"fresh.conf", "shared.conf"})) << "no temporary file is left";
}

// With an existing file, createFile differs from write: it changes neither the content nor the
// mode, so "kept.log" stays at 0640. Owner-only access applies just to a file that the call
// creates.
TEST(FileTests, OwnerOnlyCreateFileGivesANewFileMode0600AndKeepsAnExistingOne) {
  TempFolder folder;
  auto modeOf = [&](std::string_view name) { return fs::status(folder.native(name)).permissions() & fs::perms::all; };
  File fresh = nativeFile(folder.path("fresh.log"));
  ASSERT_TRUE(fresh.createFile(WriteAccess::kOwnerOnly));
  EXPECT_TRUE(fresh.isFile()) << "the cache was invalidated";
  EXPECT_EQ(fresh.size(), 0u);
  EXPECT_EQ(modeOf("fresh.log"), fs::perms::owner_read | fs::perms::owner_write);

  folder.write("kept.log", "earlier lines");
  fs::permissions(folder.native("kept.log"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(nativeFile(folder.path("kept.log")).createFile(WriteAccess::kOwnerOnly));
  EXPECT_EQ(folder.read("kept.log"), "earlier lines");
  EXPECT_EQ(modeOf("kept.log"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  EXPECT_FALSE(nativeFile(folder.path("missing/orphan.log")).createFile(WriteAccess::kOwnerOnly));
  EXPECT_FALSE(fs::exists(folder.native("missing/orphan.log")));
}

// A bare file name has no folder part from which to place the temporary file, so this case has to
// resolve to the current directory.
TEST(FileTests, WriteToARelativePathStaysInTheCurrentDirectory) {
  TempFolder folder;
  const auto saved = fs::current_path();
  fs::current_path(folder.native());
  const auto written = nativeFile(Path("relative.txt")).write(bytesOf("here"));
  // The current directory belongs to the whole process, so it is restored before the checks and
  // before the temporary folder is cleaned up. The result is kept in a variable for that reason.
  fs::current_path(saved);
  EXPECT_EQ(messageOf(written), "success");
  EXPECT_EQ(folder.read("relative.txt"), "here");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"relative.txt"});
}

TEST(FileTests, FailedWritesKeepTheTargetAndLeaveNoTemporaryFile) {
  TempFolder folder;
  folder.write("locked.txt", "old");
  fs::permissions(folder.native("locked.txt"), fs::perms::owner_read);
  fs::create_directory(folder.native("dir"));
  // The link dangles, as "elsewhere.txt" is never written. A write that followed it would create
  // that file, which the list of names below would show.
  fs::create_symlink(folder.native("elsewhere.txt"), folder.native("link.txt"));

  struct Case {
    const char* target;
    const char* message;
  };
  const Case cases[] = {
      {"locked.txt", "Can't overwrite file at target location"},
      {"dir", "Target location exists as directory"},
      {"link.txt", "Failed to delete file at target location"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(messageOf(nativeFile(folder.path(c.target)).write(bytesOf("new"))), c.message);
  }
  EXPECT_EQ(folder.read("locked.txt"), "old");
  EXPECT_TRUE(fs::is_symlink(folder.native("link.txt")));
  // Comparing the complete listing proves two things at once: no temporary file was left and
  // nothing was created through the link.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "link.txt", "locked.txt"}));

  File orphan = nativeFile(folder.path("missing/doc.txt"));
  EXPECT_FALSE(orphan.write(bytesOf("x")));
  // The failed write must not create the missing parent folder as a side effect either.
  EXPECT_FALSE(fs::exists(folder.native("missing")));
}

// The write has to fail halfway: 262144 bytes are offered while files may grow to 65536. The
// previous 1000 bytes use another letter, so a mixed or shortened file can't pass for the old one.
TEST(FileTests, WriteOntoAFullVolumeKeepsThePreviousFile) {
  TempFolder folder;
  const std::string previous(1000, 'p');
  folder.write("big.bin", previous);
  const std::string content(256 * 1024, 'n');
  Result<Nothing> written;
  {
    // The block ends the limit's lifetime before the checks run; the result is declared outside so
    // that it survives the block.
    FileSizeLimit limit(64 * 1024);
    written = nativeFile(folder.path("big.bin")).write(bytesOf(content));
  }
  EXPECT_EQ(messageOf(written), "Failed to write temp file");
  EXPECT_EQ(folder.read("big.bin"), previous);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"big.bin"});
}

// One thread reads the file over and over while the other replaces it. Each read has to find a
// file and see one complete version of it.
TEST(FileTests, ReadersNeverSeeAMissingOrPartialTarget) {
  TempFolder folder;
  // Both versions have the same length and no letter in common, so a short read or a mix of the
  // two equals neither.
  const std::string a(65536, 'a');
  const std::string b(65536, 'b');
  folder.write("shared.bin", a);
  std::atomic<bool> done{false};
  // The counters need no atomics: the reader thread alone changes them, and they are read after
  // join, which orders those accesses. Only the stop flag is shared while both threads run.
  int missing = 0;
  int partial = 0;
  std::thread reader([&] {
    while (!done.load()) {
      std::ifstream in(folder.native("shared.bin"), std::ios::binary);
      if (!in) {
        ++missing;
        continue;
      }
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      partial += content != a && content != b;
    }
  });
  File target = nativeFile(folder.path("shared.bin"));
  // The file starts out as "a", so the even rounds write "b" and each round really changes the
  // content.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(target.write(bytesOf(i % 2 == 0 ? b : a)));
  }
  // The flag must be set before join, or the reader would never leave its loop.
  done = true;
  reader.join();
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(partial, 0);
}

TEST(FileTests, ReadContent) {
  TempFolder folder;
  folder.write("abc.txt", "abc");
  File file = nativeFile(folder.path("abc.txt"));

  std::vector<std::string> chunks;
  // Returning true asks for the next chunk; returning false ends the read with "Canceled". The
  // bytes are copied so that nothing depends on the span after the callback returns.
  auto collect = [&chunks](std::span<const std::uint8_t> chunk) {
    chunks.emplace_back(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  };
  EXPECT_TRUE(file.readContent(collect, 0));
  // The end of the file is announced by one empty chunk, so "abc" gives four calls here. A
  // callback has to accept an empty span.
  EXPECT_EQ(chunks, (std::vector<std::string>{"a", "b", "c", ""})) << "chunk size 0 reads single bytes";

  EXPECT_EQ(messageOf(file.readContent([](auto) { return false; }, 2)), "Canceled");
  EXPECT_EQ(file.readContentAsString().value(), "abc");
  EXPECT_EQ(file.readContentAsBinary().value(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));

  fs::create_directory(folder.native("dir"));
  fs::permissions(folder.native("dir"), fs::perms::owner_read, fs::perm_options::remove);
  // The entry exists but lacks the read bit, so the message differs from the one for a missing
  // file.
  EXPECT_EQ(messageOf(nativeFile(folder.path("dir")).readContentAsString()), "File is not readable");
}

TEST(FileTests, ChildBelongsToTheSameFileSystem) {
  TempFolder folder;
  File parent = nativeFile(folder.path());
  // The child path may go down several levels at once, and none of them has to exist.
  File child = parent.child("x/y.txt");
  EXPECT_EQ(child.path(), folder.path("x/y.txt"));
  EXPECT_EQ(child.fileSystem(), parent.fileSystem());

  File copy = child;
  EXPECT_EQ(copy.path(), child.path());
  EXPECT_NE(&copy.adapter(), &child.adapter()) << "copies clone the adapter";
}

}  // namespace
}  // namespace fyrne::vfs
