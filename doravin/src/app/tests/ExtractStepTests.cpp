/*
 * Runs the extraction step on real ZIP archives in a temporary folder and compares the tree on
 * disk, the saved protocol, the progress counts and the error record with the figures of each
 * case. A test usually writes a source tree, packs it with zipTree or craftArchive, gets a step
 * from makeStep, runs it with runStep and reads the result back with treeOf and protocol. The
 * package number ties these calls together, as the same number goes to the archive, the step and
 * the protocol, whose second argument picks the temporary (true) or the final one (false). The
 * stored task and the settings folder live on through the cases of one test, so most loops take a
 * new destination folder per case or reset what the last case changed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/actions/tasks/ReplacedFiles.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/ProductInstallData.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/ExtractStepFixture.h"
#include "support/FileSizeLimit.h"
#include "support/KilledDriver.h"
#include "support/TaskStepChecks.h"
#include "support/ZippedFiles.h"

namespace qeth::app {
namespace {

using testing::issuesOf;
using testing::kMiB;
using testing::testSeed;
using actions::PackageExtractProgress;
using actions::PerformProductTaskExtractStep;
using testing::describe;
using testing::Items;
using testing::itemsOf;
using testing::taskErrorOf;
using testing::Tree;
using testing::treeOf;
namespace fs = std::filesystem;

// `size` bytes that do not compress, the same for the same seed.
std::string noise(std::size_t size, unsigned seed) {
  // The C++ standard fixes the sequence mt19937 gives for a seed, so a test can ask for the same
  // bytes again by size and seed. No distribution object is used, whose results may differ between
  // standard libraries.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 4) {
    const auto word = static_cast<std::uint32_t>(random());
    // The last word is cut to the bytes that are left. With size 10, i takes 0, 4 and 8, and the
    // last copy takes min(4, 10 - 8) = 2 bytes, so nothing is written past the end.
    std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(4, size - i));
  }
  return bytes;
}

// The assertion inside ends just this helper, not the calling test. A failed call marks the test
// as failed while the caller goes on.
void setModified(const fs::path& path, long long seconds) {
  timespec times[2]{};
  // UTIME_OMIT leaves the access time as it is. The nanoseconds of the modification time stay zero
  // from the initialization, so the stamp is a whole second and can be compared as a plain count
  // of seconds.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The paths of every file and folder the protocol lists.
std::set<std::string> listedPaths(const model::ExtractionProtocol& protocol) {
  // A set drops the order and the sizes and merges duplicates, so it answers only whether a path
  // is listed. Tests that care about the order of the walk use itemsOf instead.
  std::set<std::string> paths;
  // The braces hold two pointers, so neither list is copied. This works because both members have
  // the same type.
  for (const auto& items : {&protocol.filePaths, &protocol.dirPaths}) {
    for (const model::ExtractionProtocolItem& item : *items) {
      paths.insert(std::string(item.path.text()));
    }
  }
  return paths;
}

// The tree below `prefix` of `tree`, with paths relative to it.
Tree subtree(const Tree& tree, const std::string& prefix) {
  Tree result;
  for (const auto& [name, node] : tree) {
    // The slash keeps out the folder `prefix` itself and siblings that merely begin with the same
    // letters. For the prefix "Top", "Top/Docs/a.txt" becomes "Docs/a.txt", while "Top" and a name
    // such as "Top2/x" are left out.
    if (name.starts_with(prefix + "/")) {
      result.emplace(name.substr(prefix.size() + 1), node);
    }
  }
  return result;
}

// Folders have no time stamp the tests compare.
Tree withoutFolderTimes(Tree tree) {
  // The parameter is a copy, so the caller's tree keeps its times. The stamp of a folder changes
  // whenever an entry is added to it, so it depends on when the test ran and not on the archive.
  for (auto& [name, node] : tree) {
    if (node.folder) {
      node.modified = 0;
    }
  }
  return tree;
}

// Adds to the shared fixture of the same name what only these tests need: source files with fixed
// time stamps, decisions for single existing files, and the plan of an already installed version.
class ExtractStepTest : public testing::ExtractStepTest {
protected:
  // Writes a file of the source tree `tree` with a time stamp of its own.
  void source(std::string_view tree, std::string_view path, std::string_view content, long long modified = 1600000000) {
    const std::string relative = "src/" + std::string(tree) + "/" + std::string(path);
    m_folder.write(relative, content);
    // The stamp has to come after the write, because writing sets the modification time to now.
    // The fixed time ends up in the archive and is compared after extraction.
    setModified(m_folder.native(relative), modified);
  }
  // Makes a folder that may stay empty. Writing a file also makes the folders above it, so this is
  // needed just for a folder without content.
  void sourceFolder(std::string_view tree, std::string_view path) {
    fs::create_directories(m_folder.native("src/" + std::string(tree) + "/" + std::string(path)));
  }

  // Replaces whatever decisions the task had, so cases in a loop do not inherit those of the case
  // before. The paths are full target paths, as target() returns them, not paths relative to the
  // install folder.
  void setPerFilePolicies(const std::vector<std::pair<std::string, ExistingFilesPolicy>>& entries) {
    storage().remove(m_task, fyrne::typeInfo<model::FileConflictResolutionData>().id);
    // With no entries the task is left without the component, rather than with an empty one.
    if (entries.empty()) {
      return;
    }
    model::FileConflictResolutionData data;
    for (const auto& [path, policy] : entries) {
      data.perFilePolicy[path] = policy;
    }
    ASSERT_TRUE(storage().assignOrUpdate(m_task, std::move(data)));
  }

  // The full path of a place below the content folder, as text. Error records name their related
  // path in this form, so expectations are built with it.
  std::string target(std::string_view relative) const { return content(relative).string(); }

  std::vector<std::string> protocolFiles() const { return m_folder.names("settings/protocol"); }

  // The install plan of an update of "content/<folder>", whose installed version's package
  // `packageId` lists `files`.
  void setInstalledVersion(const std::string& folder, long long packageId, const std::vector<std::string>& files) {
    // The protocol is saved first as a final one and then named in the installed variant by
    // makeExtractionProtocolFileName with the same variant, package and flag. If the two differed,
    // the plan would point to a protocol that was never saved.
    model::ExtractionProtocol protocol;
    protocol.variantId = kVariant;
    protocol.versionId = kVersion;
    protocol.packageId = packageId;
    protocol.destPath = m_folder.path("content/" + folder);
    for (const std::string& file : files) {
      // Size 1 goes in for each file, whatever the file on disk holds. The case that uses this
      // lists same.txt that way although it has 9 bytes.
      protocol.filePaths.push_back({fyrne::Path(file), 1});
    }
    ASSERT_TRUE(host().runner().run(actions::SaveExtractionProtocol{std::move(protocol), false}));
    model::LocalProductVariant installed;
    installed.variantId = kVariant;
    installed.versionId = kVersion;
    installed.isComplete = true;
    installed.installPath = m_folder.path("content/" + folder);
    installed.extractionProtocolFileNames[std::to_string(packageId)] =
        model::makeExtractionProtocolFileName(kVariant, packageId, false);
    model::ProductInstallData plan;
    // The path is copied out before the next statement moves `installed` away. With the two lines
    // swapped, the plan would take its path from a moved-from object.
    plan.installPath = installed.installPath;
    plan.previousLocalProductVariant = std::move(installed);
    ASSERT_TRUE(storage().assignOrUpdate(m_task, std::move(plan)));
  }
};

// The system's unzip gives the reference tree, so the expected names, contents and file times are
// not typed in by hand. The protocol and the counts are checked against lists written out below.
TEST_F(ExtractStepTest, ExtractsWhatUnzipExtracts) {
  source("full", "Top/readme.txt", "hello, world\n", 1600000100);
  source("full", "Top/z.raw", "stored bytes", 1600000200);
  source("full", "Top/Docs/a.txt", std::string(3000, 'a'), 1600000300);
  source("full", "Top/Samples/big.raw", noise(300 * 1024, 1), 1600000400);
  source("full", "Top/Samples/Loops/loop1.wav", std::string(70000, 'l'), 1600000500);
  sourceFolder("full", "Top/Samples/Empty");
  // The option -n .raw stores files with that suffix uncompressed, while the others may be
  // deflated. One archive thus takes the step through both kinds of entries, z.raw being a small
  // stored one and big.raw a large one.
  const fs::path archive = zipTree(11, "full", "-r -n .raw", "Top");
  const Tree reference = withoutFolderTimes(unzipped(archive, "full"));
  // Five files and five folders: Top, Docs, Samples, Samples/Empty and Samples/Loops. A reference
  // that came out short would otherwise let an equally short extraction pass.
  ASSERT_EQ(reference.size(), 10U);

  struct Case {
    const char* trace;
    fyrne::Path root;
    const char* destination;
    Tree expected;
    Items dirs;
    Items files;
  };
  // Both lists stand in the order of the walk, since the comparison below is between ordered
  // lists: upper levels come before lower ones, and folders have size 0.
  const Items topDirs = {{"Docs", 0}, {"Samples", 0}, {"Samples/Empty", 0}, {"Samples/Loops", 0}};
  const Items topFiles = {{"readme.txt", 13},
                          {"z.raw", 12},
                          {"Docs/a.txt", 3000},
                          {"Samples/big.raw", 300 * 1024},
                          {"Samples/Loops/loop1.wav", 70000}};
  // Without a usable root the whole archive is extracted, so Top becomes an entry itself and a
  // prefix of all other paths. That gives five folders instead of four; the five files stay the
  // same.
  Items wholeDirs = {{"Top", 0}};
  Items wholeFiles;
  for (const auto& [path, size] : topDirs) {
    wholeDirs.emplace_back("Top/" + path, size);
  }
  for (const auto& [path, size] : topFiles) {
    wholeFiles.emplace_back("Top/" + path, size);
  }
  const Case cases[] = {
      {"root /Top", fyrne::Path("/Top"), "P1", subtree(reference, "Top"), topDirs, topFiles},
      {"invalid root", fyrne::Path(), "P2", reference, wholeDirs, wholeFiles},
  };
  // Both cases save under package 11, so the second run meets the final protocol of the first. Its
  // destination is another one, and the lists checked below must hold the second run's items
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    PerformProductTaskExtractStep step = makeStep(11, archive, c.destination);
    step.archiveRootPath = c.root;
    std::vector<Report> reports;
    const fyrne::Result<PackageExtractProgress> result = runStep(step, &reports);
    ASSERT_TRUE(result) << describe(result);
    EXPECT_EQ(withoutFolderTimes(treeOf(content(c.destination))), c.expected);

    EXPECT_EQ(result->protocolFilePath, fyrne::Path(protocolFile(11, false).string()));
    EXPECT_TRUE(result->currentItemPath.empty());
    EXPECT_EQ(result->processedFileCount, 5);
    EXPECT_EQ(result->extractedFileCount, 5);
    EXPECT_EQ(result->processedDirCount, static_cast<int>(c.dirs.size()));
    // 4 + 5 = 9 items with the root /Top and 5 + 5 = 10 for the whole archive. The root folder
    // itself is not counted when one is given.
    EXPECT_EQ(result->listedItemCount, static_cast<int>(c.dirs.size() + c.files.size()));
    // The sum of the uncompressed sizes, 380225 bytes, not of the packed ones. Folders add
    // nothing, so the figure is the same in both cases.
    EXPECT_EQ(result->processedSize.value, 13U + 12 + 3000 + 300 * 1024 + 70000);
    ASSERT_FALSE(reports.empty());
    // The last report is compared exactly, not approximately: a finished run has to end on 1 and
    // not on a rounded value just below it.
    EXPECT_EQ(reports.back().fraction, 1.0f);
    EXPECT_EQ(reports.back().progress.protocolFilePath, result->protocolFilePath);

    const std::optional<model::ExtractionProtocol> saved = protocol(11, false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(itemsOf(saved->dirPaths), c.dirs);
    EXPECT_EQ(itemsOf(saved->filePaths), c.files);
    EXPECT_EQ(saved->variantId, kVariant);
    EXPECT_EQ(saved->versionId, kVersion);
    EXPECT_EQ(saved->partnerId, kPartner);
    EXPECT_EQ(saved->packageId, 11);
    EXPECT_EQ(saved->archiveFileName, archive.filename().string());
    // The size recorded is that of the archive file on disk, unlike the item sizes, which are
    // those of the extracted content.
    EXPECT_EQ(saved->archiveFileSize.value, fs::file_size(archive));
    EXPECT_EQ(saved->archiveRootPath, c.root);
    EXPECT_EQ(saved->destPath, step.destinationPath);
  }
}

// Fixes the order of the walk. Other tests build on it when they say which files are in place at
// the moment a conflict stops the run.
TEST_F(ExtractStepTest, HandlesFoldersFirstLevelByLevel) {
  // The files are written in an order that differs from the expected one, and with names that mix
  // upper and lower case, so the order in the protocol does not just repeat the order of creation.
  source("order", "b.wav", "b");
  source("order", "A/x.wav", "x");
  source("order", "a.wav", "a");
  source("order", "c/y.wav", "y");
  const fs::path archive = zipTree(12, "order");

  const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(12, archive, "whole"));
  ASSERT_TRUE(result) << describe(result);
  const std::optional<model::ExtractionProtocol> saved = protocol(12, false);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(itemsOf(saved->dirPaths), (Items{{"A", 0}, {"c", 0}}));
  // The files of the top level come first, then those of A, then those of c. A walk that went down
  // into A at once would list A/x.wav before a.wav.
  EXPECT_EQ(itemsOf(saved->filePaths), (Items{{"a.wav", 1}, {"b.wav", 1}, {"A/x.wav", 1}, {"c/y.wav", 1}}));

  // A folder in the way of b.wav stops the walk: what came before it is in place, the content of
  // A and c is not.
  fs::create_directories(content("stopped/b.wav"));
  // The same archive and package go to another folder. The final protocol of the first run names
  // "whole" as its destination, so it has no say here.
  const fyrne::Result<PackageExtractProgress> stopped = runStep(makeStep(12, archive, "stopped"));
  const model::ProductTaskError* record = taskErrorOf(stopped);
  ASSERT_NE(record, nullptr) << describe(stopped);
  EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kDestinationPathExistsAndNotAFile});
  EXPECT_EQ(record->relatedPath, fyrne::Path(target("stopped/b.wav")));
  Tree expected;
  // A and c are made before the first file of their level is tried, hence they stand but are
  // empty. The folder b.wav is the obstacle made above, and it stays too.
  expected["A"].folder = true;
  expected["c"].folder = true;
  expected["b.wav"].folder = true;
  // a.wav sorts before b.wav and is therefore in place when the run stops. Its time is the default
  // of source(), so the step sets the entry's own stamp on the file.
  expected["a.wav"] = {false, "a", 1600000000};
  EXPECT_EQ(withoutFolderTimes(treeOf(content("stopped"))), expected);
}

// Each case changes one thing in an otherwise good step or task. Some failures carry an error
// record with issues and a path, others only a message; an empty issue list selects the second
// kind.
TEST_F(ExtractStepTest, RefusesArgumentsBeforeWritingAnything) {
  source("args", "Top/a.wav", "a");
  const fs::path archive = zipTree(13, "args");
  // A copy whose name differs in the case of the extension alone, so that its refusal can have no
  // other reason.
  const fs::path upper = m_folder.native("archives/13_args.ZIP");
  fs::copy_file(archive, upper);
  const fs::path text = m_folder.native("archives/13_text.zip");
  m_folder.write("archives/13_text.zip", "this is no ZIP archive");
  m_folder.write("content/file", "a file");
  // A spare copy is needed because cases marked `discards` lose their archive; the loop restores
  // it from here before each case.
  fs::copy_file(archive, m_folder.native("archives/pristine.zip"));
  // Archives in a folder in which others can rename entries, as a task kept from an earlier
  // version may name; the test's folder lies where others can reach it.
  ASSERT_EQ(chmod(m_folder.native().c_str(), 0755), 0);
  const fs::path open = m_folder.native("open");
  fs::create_directory(open);
  // perms::all gives write permission on the folder to everybody, without the sticky bit. That bit
  // would keep others from renaming entries that are not theirs.
  fs::permissions(open, fs::perms::all);
  fs::copy_file(archive, open / "13_args.zip");
  using enum ProductTaskIssue;
  const unsigned long long size = fs::file_size(archive);
  struct Case {
    const char* trace;
    std::function<void(PerformProductTaskExtractStep&)> change;
    std::vector<ProductTaskIssue> issues;  // none: `message`
    std::string related;
    const char* message;
    bool discards = false;  // the archive failed its checks: it is gone, to be downloaded again
  };
  const Case cases[] = {
      {"extension ZIP", [&](auto& s) { s.archivePath = fyrne::Path(upper.string()); }, {kInvalidArchivePath},
       upper.string(), nullptr},
      {"archive one byte shorter than expected", [&](auto& s) { s.expectedArchiveSize.value = size + 1; },
       {kInvalidArchiveSize}, archive.string(), nullptr, true},
      {"archive one byte longer than expected", [&](auto& s) { s.expectedArchiveSize.value = size - 1; },
       {kInvalidArchiveSize}, archive.string(), nullptr, true},
      {"missing archive", [&](auto& s) { s.archivePath = m_folder.path("archives/13_missing.zip"); },
       {kArchiveFileNotFound}, m_folder.native("archives/13_missing.zip").string(), nullptr},
      {"archive where others can rename entries",
       [&](auto& s) { s.archivePath = fyrne::Path((open / "13_args.zip").string()); }, {kInvalidTempPath},
       open.string(), nullptr},
      {"not a ZIP archive",
       [&](auto& s) {
         // The expected size has to follow the new file. With the size of the real archive left in
         // the step, the size check would fail first and the content would not be looked at.
         s.archivePath = m_folder.path("archives/13_text.zip");
         s.expectedArchiveSize.value = fs::file_size(m_folder.native("archives/13_text.zip"));
       },
       {kInvalidArchive}, text.string(), nullptr, true},
      {"root folder missing", [&](auto& s) { s.archiveRootPath = fyrne::Path("/Nope"); }, {kInvalidArchive},
       archive.string(), nullptr, true},
      {"root is a file", [&](auto& s) { s.archiveRootPath = fyrne::Path("/Top/a.wav"); }, {kInvalidArchive},
       archive.string(), nullptr, true},
      {"relative destination", [&](auto& s) { s.destinationPath = fyrne::Path("content/x"); },
       {kInvalidDestinationPath}, "content/x", nullptr},
      {"destination is a file", [&](auto& s) { s.destinationPath = m_folder.path("content/file"); },
       {kDestinationPathExistsAndNotADirectory}, target("file"), nullptr},
      {"task kind unknown", [&](auto&) { setTask(ProductTaskKind::kUnknown, kVersion); }, {}, "",
       "Invalid product task"},
      // The protocol saved before the walk cannot be written: nothing is extracted.
      {"protocol folder unusable",
       [&](auto&) { testing::GuiTestHooks::setAppSettingsPath(m_folder.path("content/file")); }, {}, "",
       "Failed to save extraction protocol"},
      // The gate refuses an entity without a local product before the step looks for it.
      {"no local product",
       [&](auto&) { storage().remove(m_task, fyrne::typeInfo<model::LocalProductVariant>().id); }, {}, "",
       "Product task not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The task and the settings path are set again for each case, because some changes act on the
    // stored task or the application settings and not on the step, and would carry over.
    setTask(ProductTaskKind::kDownload, kVersion);
    testing::GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
    fs::copy_file(m_folder.native("archives/pristine.zip"), archive, fs::copy_options::overwrite_existing);
    m_folder.write("archives/13_text.zip", "this is no ZIP archive");
    PerformProductTaskExtractStep step = makeStep(13, archive, "dest");
    // The change runs after makeStep, so it can override a field of the step, and after setTask,
    // so it can take away what setTask stored.
    c.change(step);
    // Read after the change, since a case may point the step at another archive. It is false just
    // for the missing archive, which cannot be expected to exist afterwards.
    const bool existed = fs::exists(std::string(step.archivePath.text()));
    const fyrne::Result<PackageExtractProgress> result = runStep(step);
    ASSERT_FALSE(result);
    if (c.issues.empty()) {
      EXPECT_EQ(describe(result), c.message);
    } else {
      const model::ProductTaskError* record = taskErrorOf(result);
      ASSERT_NE(record, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(*record), c.issues);
      EXPECT_EQ(record->relatedPath, fyrne::Path(c.related));
    }
    // A refused archive stays unless it failed a check of its content. For the wrong size this is
    // true && !true, so it must be gone; for the relative destination it is true && !false, so it
    // must still be there.
    EXPECT_EQ(fs::exists(std::string(step.archivePath.text())), existed && !c.discards);
    EXPECT_TRUE(protocolFiles().empty());
    EXPECT_TRUE(m_folder.names("content/dest").empty());
    // The stricter check covers the cases with an error record only. For those with a plain
    // message, the check above asks merely that nothing lies in the folder.
    if (!c.issues.empty()) {
      EXPECT_FALSE(fs::exists(m_folder.native("content/dest"))) << "a refused step makes no install folder";
    }
    // Removes a destination folder the case may have left, so that the next case can tell whether
    // it made one itself.
    fs::remove_all(m_folder.native("content/dest"));
  }
  EXPECT_EQ(m_folder.names("open"), std::vector<std::string>{"13_args.zip"}) << "nothing is written or removed there";
}

// Tells apart three things the step counts on its own: items it lists, items it excludes, and the
// size it has processed.
TEST_F(ExtractStepTest, LeavesOutUndesiredItems) {
  source("undesired", "__MACOSX/._a.wav", "resource fork");
  source("undesired", "__MACOSX/sub/x.wav", "x");
  source("undesired", ".DS_Store", "finder");
  source("undesired", "._b.wav", "fork");
  source("undesired", ".hidden", "hidden");
  source("undesired", "a.wav", "audio");
  // A plain file with the name of the excluded folder, one level down. It is expected to be
  // extracted, so the name alone does not exclude an item.
  source("undesired", "dir/__MACOSX", "a file of that name");
  const fs::path archive = zipTree(14, "undesired");

  const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(14, archive, "U"));
  ASSERT_TRUE(result) << describe(result);
  // The four are the folder __MACOSX, .DS_Store, ._b.wav and .hidden. The files below __MACOSX are
  // not counted, because the walk does not enter that folder.
  EXPECT_EQ(result->excludedItemCount, 4);
  // The seven are the four excluded items, a.wav, dir and dir/__MACOSX. Excluded items are thus
  // listed in this count although the protocol does not name them.
  EXPECT_EQ(result->listedItemCount, 7) << "nothing below __MACOSX is listed";
  // 40 bytes: the excluded files .DS_Store (6), ._b.wav (4) and .hidden (6) count as processed, as
  // do a.wav (5) and dir/__MACOSX (19). The 14 bytes below __MACOSX do not.
  EXPECT_EQ(result->processedSize.value, 6U + 4 + 6 + 5 + 19);
  Tree expected;
  expected["a.wav"] = {false, "audio", 1600000000};
  expected["dir"].folder = true;
  expected["dir/__MACOSX"] = {false, "a file of that name", 1600000000};
  EXPECT_EQ(withoutFolderTimes(treeOf(content("U"))), expected);
  const std::optional<model::ExtractionProtocol> saved = protocol(14, false);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(itemsOf(saved->dirPaths), (Items{{"dir", 0}}));
  EXPECT_EQ(itemsOf(saved->filePaths), (Items{{"a.wav", 5}, {"dir/__MACOSX", 19}}));
}

// Covers what happens when a.wav or b.wav already exists: the bytes are compared first, then a
// decision for that very file counts, then the policy of the task.
TEST_F(ExtractStepTest, DecidesForExistingFiles) {
  source("existing", "a.wav", "archive a");  // 9 bytes
  source("existing", "b.wav", "archive b");
  const fs::path archive = zipTree(15, "existing");
  using enum ExistingFilesPolicy;
  using enum ProductTaskIssue;
  struct Case {
    const char* trace;
    std::vector<std::pair<std::string, std::string>> before;  // existing files
    ExistingFilesPolicy policy;
    std::vector<std::pair<std::string, ExistingFilesPolicy>> perFile;  // by relative path
    bool readOnlyA;
    std::vector<ProductTaskIssue> issues;  // none for success
    std::string related;                   // relative
    std::string a;                         // a.wav afterwards
    // This count and the protocol's files are compared for successful cases only; for the others
    // the error and the files on disk are what counts.
    int skipped;
    Items files;  // of the saved protocol
  };
  // The size in the protocol shows what was done. A file written by the run has its size (9), one
  // found with the same bytes has 0, and one left alone under kSkip is not listed. An empty
  // existing file is replaced even under kStop.
  const Case cases[] = {
      {"same bytes", {{"a.wav", "archive a"}}, kStop, {}, false, {}, "", "archive a", 1,
       {{"a.wav", 0}, {"b.wav", 9}}},
      // Of the same size but with other bytes: not the entry's file, so the policy decides.
      {"same size, other bytes", {{"a.wav", "user's a!"}}, kStop, {}, false, {kDestinationFileConflict}, "a.wav",
       "user's a!", 0, {}},
      {"same size, other bytes, kOverwrite", {{"a.wav", "user's a!"}}, kOverwrite, {}, false, {}, "", "archive a", 0,
       {{"a.wav", 9}, {"b.wav", 9}}},
      {"empty file under kStop", {{"a.wav", ""}}, kStop, {}, false, {}, "", "archive a", 0,
       {{"a.wav", 9}, {"b.wav", 9}}},
      {"per-file kSkip under kStop", {{"a.wav", "mine"}}, kStop, {{"a.wav", kSkip}}, false, {}, "", "mine", 1,
       {{"b.wav", 9}}},
      {"a second existing file conflicts", {{"a.wav", "mine"}, {"b.wav", "theirs"}}, kStop, {{"a.wav", kSkip}}, false,
       {kDestinationFileConflict}, "b.wav", "mine", 1, {}},
      {"kOverwrite", {{"a.wav", "mine"}}, kOverwrite, {}, false, {}, "", "archive a", 0,
       {{"a.wav", 9}, {"b.wav", 9}}},
      {"a decision for another file leaves the task's policy", {{"a.wav", "mine"}}, kOverwrite, {{"b.wav", kSkip}},
       false, {}, "", "archive a", 0, {{"a.wav", 9}, {"b.wav", 9}}},
      {"not writable", {{"a.wav", "mine"}}, kOverwrite, {}, true, {kDestinationPathExistsAndNotWritable}, "a.wav",
       "mine", 0, {}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // A new folder for each case, named E0, E1 and so on, so files left by one case are not
    // existing files for the next.
    const std::string folder = "E" + std::to_string(index++);
    for (const auto& [path, text] : c.before) {
      m_folder.write("content/" + folder + "/" + path, text);
    }
    if (c.readOnlyA) {
      // Leaves the owner read permission alone, so kOverwrite meets a file it may not write. The
      // file has to keep its content and be named in the error.
      fs::permissions(content(folder + "/a.wav"), fs::perms::owner_read);
    }
    std::vector<std::pair<std::string, ExistingFilesPolicy>> perFile;
    for (const auto& [path, policy] : c.perFile) {
      perFile.emplace_back(target(folder + "/" + path), policy);
    }
    setPerFilePolicies(perFile);
    // All cases use package 15, so protocols of earlier cases are cleared. Otherwise the check for
    // a temporary protocol after a failure could find an old one.
    fs::remove_all(m_folder.native("settings/protocol"));
    PerformProductTaskExtractStep step = makeStep(15, archive, folder);
    step.existingFilesPolicy = c.policy;
    const fyrne::Result<PackageExtractProgress> result = runStep(step);
    // Checked before the branches, so the content of a.wav is verified for failed runs as well as
    // for successful ones.
    EXPECT_EQ(m_folder.read("content/" + folder + "/a.wav"), c.a);
    if (c.issues.empty()) {
      ASSERT_TRUE(result) << describe(result);
      EXPECT_EQ(result->skippedFileCount, c.skipped);
      // 9 + 9: a skipped file counts with the size of its entry, so the processed size reaches the
      // total whether or not files were written.
      EXPECT_EQ(result->processedSize.value, 18U);
      const std::optional<model::ExtractionProtocol> saved = protocol(15, false);
      ASSERT_TRUE(saved.has_value());
      EXPECT_EQ(itemsOf(saved->filePaths), c.files);
    } else {
      const model::ProductTaskError* record = taskErrorOf(result);
      ASSERT_NE(record, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(*record), c.issues);
      EXPECT_EQ(record->relatedPath, fyrne::Path(target(folder + "/" + c.related)));
      EXPECT_TRUE(protocol(15, true).has_value());
    }
    EXPECT_TRUE(testing::partialFiles(treeOf(content(folder))).empty());
  }
}

// A stopped run leaves its temporary protocol, and a second run with the same package, version and
// destination goes on from it. The test shows both what is recorded at the stop and how far the
// record is believed.
TEST_F(ExtractStepTest, ConflictOnTheThirdFileResumesFromTheTemporaryProtocol) {
  source("third", "S/1.wav", "one");
  source("third", "S/2.wav", "two!");
  source("third", "S/3.wav", "three");
  const fs::path archive = zipTree(16, "third");
  m_folder.write("content/R/S/3.wav", "the user's own third file");

  const fyrne::Result<PackageExtractProgress> stopped = runStep(makeStep(16, archive, "R"));
  const model::ProductTaskError* record = taskErrorOf(stopped);
  ASSERT_NE(record, nullptr) << describe(stopped);
  EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kDestinationFileConflict});
  EXPECT_EQ(record->relatedPath, fyrne::Path(target("R/S/3.wav")));
  EXPECT_EQ(m_folder.read("content/R/S/1.wav"), "one");
  EXPECT_EQ(m_folder.read("content/R/S/2.wav"), "two!");
  std::optional<model::ExtractionProtocol> temporary = protocol(16, true);
  ASSERT_TRUE(temporary.has_value());
  EXPECT_EQ(itemsOf(temporary->dirPaths), (Items{{"S", 0}}));
  // Only what the run put in place is listed. 3.wav, where it stopped, is missing, and that is why
  // the next run still treats it as a file it did not write.
  EXPECT_EQ(itemsOf(temporary->filePaths), (Items{{"S/1.wav", 3}, {"S/2.wav", 4}}));
  EXPECT_FALSE(protocol(16, false).has_value());

  // The resumed run trusts the files its protocol lists and that still carry their entry's time
  // stamp, without reading them: a changed byte that keeps size and time goes unnoticed there,
  // which shows that the file was not read. A file it did not write is read and compared.
  const auto modified = fs::last_write_time(content("R/S/1.wav"));
  // Three bytes replace three bytes, and the next line puts the old time back. Without that the
  // file would carry the time of this write and no longer match its entry.
  m_folder.write("content/R/S/1.wav", "ONE");
  fs::last_write_time(content("R/S/1.wav"), modified);
  // The user's answer to the conflict, for this one file. The policy of the task is left as
  // makeStep sets it.
  setPerFilePolicies({{target("R/S/3.wav"), ExistingFilesPolicy::kOverwrite}});
  const fyrne::Result<PackageExtractProgress> resumed = runStep(makeStep(16, archive, "R"));
  ASSERT_TRUE(resumed) << describe(resumed);
  // 1.wav and 2.wav count as skipped, since they were in place; only 3.wav is written in this run.
  EXPECT_EQ(resumed->skippedFileCount, 2);
  EXPECT_EQ(resumed->extractedFileCount, 1);
  EXPECT_EQ(m_folder.read("content/R/S/1.wav"), "ONE");
  EXPECT_EQ(m_folder.read("content/R/S/3.wav"), "three");
  const std::optional<model::ExtractionProtocol> saved = protocol(16, false);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(itemsOf(saved->dirPaths), (Items{{"S", 0}}));
  // The final protocol covers both runs, but its sizes tell them apart: 0 for the two files found
  // in place, 5 for the file written now.
  EXPECT_EQ(itemsOf(saved->filePaths), (Items{{"S/1.wav", 0}, {"S/2.wav", 0}, {"S/3.wav", 5}}));
}

// A file being replaced must survive when its replacement fails halfway. New content goes to a
// temporary sibling, so both a bad entry and a cancellation have to leave the old file whole and
// the sibling gone.
TEST_F(ExtractStepTest, FailedOverwritesKeepThePreviousFile) {
  const fs::path damaged = craftArchive(17, "damaged", "a.bin\t!badcrc:the new content of a\n");
  // 64 MiB, stored uncompressed by -0 below, keep the step writing long enough for the watcher
  // thread to see the sibling grow and to cancel.
  source("large", "big.raw", noise(64 * kMiB, 2));
  const fs::path large = zipTree(18, "large", "-r -0");
  // Neither the size nor the bytes match an entry, so the step cannot take the existing file for
  // one that is already extracted.
  const std::string previous = "the previous content, another size";
  struct Case {
    const char* trace;
    long long packageId;
    fs::path archive;
    std::string file;
    bool cancel;  // while the file is written
  };
  const Case cases[] = {
      {"damaged entry", 17, damaged, "a.bin", false},
      {"cancellation while a large file is written", 18, large, "big.raw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    m_folder.write("content/O/" + c.file, previous);
    PerformProductTaskExtractStep step = makeStep(c.packageId, c.archive, "O");
    step.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
    // These three are declared before the run because the thread refers to them. `done` and
    // `sawPartial` are atomic, as the test's thread and the watcher share them.
    std::atomic<bool> done = false;
    std::atomic<bool> sawPartial = false;
    std::optional<std::thread> watcher;
    fyrne::Result<PackageExtractProgress> result = fyrne::Error("not run");
    {
      fyrne::detail::ActionState* running = nullptr;
      result = runStep(step, nullptr, [&](fyrne::detail::ActionState& state, const Report&) {
        // The callback runs on each report, but only the first one of a cancelling case may start
        // the watcher. Assigning a new thread over a running one would end the program.
        if (!c.cancel || watcher) {
          return;
        }
        // Set before the thread starts, so the thread sees the pointer without further locking.
        running = &state;
        const fyrne::Path sibling = actions::makePartialFilePath(fyrne::Path(target("O/" + c.file)));
        // Cancels once the temporary sibling holds some of the new content.
        watcher.emplace([&, partial = fs::path(std::string(sibling.text()))] {
          while (!done) {
            std::error_code error;
            // On failure file_size returns the largest possible value, which is greater than zero.
            // Without the test of `error`, a sibling that does not exist yet would count as one
            // with content.
            if (fs::file_size(partial, error) > 0 && !error) {
              sawPartial = true;
              // Clearing the flag asks the action to stop; the step then ends by itself with the
              // message checked below.
              running->running = 0;
              return;
            }
            std::this_thread::yield();
          }
        });
      });
      // Ends the watcher if it never saw the sibling. Without this the join below would wait for
      // ever, for example when the run fails before it writes anything.
      done = true;
      if (watcher) {
        watcher->join();
      }
    }
    if (c.cancel) {
      EXPECT_TRUE(sawPartial);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), "Action was canceled");
    } else {
      // The entry fails its check: the archive is damaged, not the file unwritable.
      const model::ProductTaskError* record = taskErrorOf(result);
      ASSERT_NE(record, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kInvalidArchive});
      EXPECT_EQ(record->relatedPath, fyrne::Path(c.archive.string()));
    }
    EXPECT_TRUE(m_folder.read("content/O/" + c.file) == previous);
    EXPECT_TRUE(testing::partialFiles(treeOf(content("O"))).empty());
    // The temporary protocol stays after a failure as well as after a cancellation, so a later run
    // can go on from it.
    EXPECT_TRUE(protocol(c.packageId, true).has_value());
  }
}

// One byte changed on the way, in a stored or a deflated entry's data or in the central
// directory: the run says the archive is damaged (never that a file cannot be written) and
// discards it, so that the task downloads it again; what it had written stays for the next run.
TEST_F(ExtractStepTest, ADamagedArchiveIsDiscardedAndNamedSo) {
  // The name sorts before b.raw and c.txt, so this file is written before the walk reaches the
  // damaged entry. It is the proof that earlier work is kept.
  source("flip", "a.txt", "first, unharmed");
  source("flip", "b.raw", noise(200 * 1024, 4));
  // The long run of one letter makes deflate worthwhile, and the 1000 bytes of noise give the
  // packed data some length that does not shrink away.
  source("flip", "c.txt", std::string(200 * 1024, 'c') + noise(1000, 5));
  struct Case {
    const char* trace;
    const char* options;  // of zip
    const char* entry;    // whose data gets the flipped byte; null: the central directory
    bool indexFails;
  };
  const Case cases[] = {
      {"a stored entry", "-r -0", "b.raw", false},
      {"a deflated entry", "-r -9", "c.txt", false},
      {"the central directory", "-r", nullptr, true},
  };
  long long packageId = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const fs::path archive = zipTree(++packageId, "flip", c.options);
    // An empty entry name stands for the central directory, matching the null in the table.
    testing::damageArchive(archive, c.entry != nullptr ? c.entry : "");
    const std::string folder = "D" + std::to_string(packageId);
    const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(packageId, archive, folder));
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kInvalidArchive});
    EXPECT_EQ(record->relatedPath, fyrne::Path(archive.string()));
    EXPECT_FALSE(fs::exists(archive)) << "the damaged archive is discarded";
    // With a damaged central directory the step fails before it can walk the entries, so there are
    // no files to look for. The test also keeps `c.entry`, which is null in that case, out of the
    // string below.
    if (!c.indexFails) {
      EXPECT_EQ(m_folder.read("content/" + folder + "/a.txt"), "first, unharmed");
      EXPECT_FALSE(fs::exists(content(folder + "/" + c.entry)));
      EXPECT_TRUE(testing::partialFiles(treeOf(content(folder))).empty());
      EXPECT_TRUE(protocol(packageId, true).has_value());
    }
  }
}

// An update, and a download over files already in the folder, keep what they replace: each file
// in place before the task is moved into the folder's replaced files before its replacement goes
// in (one rename), and a file found in place with the same bytes is marked as staying unless
// the installed version's protocols list it (an update's rollback leaves those anyway), so that
// a failure or a cancel gives the folder back as it was. What the task itself wrote is simply
// replaced.
TEST_F(ExtractStepTest, ReplacedFilesAreKeptAsideUntilTheTaskEnds) {
  // The three files stand for the three possible fates: found with the same bytes, replaced by
  // other bytes, and new with this version.
  source("aside", "same.txt", "unchanged");
  source("aside", "Sub/changed.txt", "the new version");
  source("aside", "added.txt", "only in the new version");
  const fs::path archive = zipTree(50, "aside");
  const std::string kept = std::string(actions::ReplacedFiles::kFolderName) + "/kept/";
  const std::string stays = std::string(actions::ReplacedFiles::kFolderName) + "/stays/";
  struct Case {
    const char* trace;
    ProductTaskKind kind;
    std::vector<std::string> installed;  // what the installed version's protocol lists
    std::vector<std::string> aside;      // what the replaced files hold afterwards
  };
  const Case cases[] = {
      {"an update", ProductTaskKind::kUpdate, {"same.txt", "Sub/changed.txt"}, {kept + "Sub/changed.txt"}},
      // The protocol lists the file it found in place, so it is marked as staying.
      {"an update over a file of the user's with the new bytes", ProductTaskKind::kUpdate, {"Sub/changed.txt"},
       {kept + "Sub/changed.txt", stays + "same.txt"}},
      {"a first download over files in place", ProductTaskKind::kDownload, {},
       {kept + "Sub/changed.txt", stays + "same.txt"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string folder = "K" + std::to_string(index++);
    m_folder.write("content/" + folder + "/same.txt", "unchanged");
    m_folder.write("content/" + folder + "/Sub/changed.txt", "the installed version");
    // One version above the one setInstalledVersion records, so the task leads from kVersion to
    // the next.
    setTask(c.kind, kVersion + 1);
    // The plan of an earlier case would otherwise still name an installed version, and the
    // download case needs a task without one.
    storage().remove(m_task, fyrne::typeInfo<model::ProductInstallData>().id);
    if (c.kind == ProductTaskKind::kUpdate) {
      // Package 49 belongs to the installed version and 50 to the new archive, so the two
      // protocols are separate files and the step's own does not replace the older one.
      setInstalledVersion(folder, 49, c.installed);
    }
    PerformProductTaskExtractStep step = makeStep(50, archive, folder);
    step.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
    ASSERT_TRUE(runStep(step)) << "first run";
    EXPECT_EQ(m_folder.read("content/" + folder + "/Sub/changed.txt"), "the new version");
    EXPECT_EQ(m_folder.read("content/" + folder + "/" + kept + "Sub/changed.txt"), "the installed version");
    std::vector<std::string> aside;
    // Collects just the files below the folder of replaced files, in the order of the tree. The
    // expected lists are written in that order, with kept before stays.
    for (const auto& [name, node] : treeOf(content(folder))) {
      if (!node.folder && name.starts_with(actions::ReplacedFiles::kFolderName)) {
        aside.push_back(name);
      }
    }
    EXPECT_EQ(aside, c.aside);
    // The same package again, its protocol read first: the task's own files are replaced, never
    // kept.
    m_folder.write("content/" + folder + "/added.txt", "damaged since");
    ASSERT_TRUE(runStep(step)) << "second run";
    // The second run finds the new version in place and must not move it over the kept file.
    // Otherwise the installed version would be lost and could not be brought back.
    EXPECT_EQ(m_folder.read("content/" + folder + "/" + kept + "Sub/changed.txt"), "the installed version");
    EXPECT_FALSE(fs::exists(content(folder + "/" + kept + "added.txt")));
    EXPECT_EQ(m_folder.read("content/" + folder + "/added.txt"), "only in the new version");
  }
}

// The replaced files' folder cannot be made (a file of its name stands in the install folder), or
// it, or its folder of kept files, is a link leading elsewhere: the update stops before the file
// it would replace moves, and says which folder or place it could not use. No archive entry may
// go into that folder, whatever the case of its name.
TEST_F(ExtractStepTest, TheReplacedFilesFolderIsNeverAWayOut) {
  source("way", "Sub/changed.txt", "the new version");
  const fs::path archive = zipTree(51, "way");
  const std::string folderName(actions::ReplacedFiles::kFolderName);
  struct Case {
    const char* trace;
    // Where the obstacle stands decides the error. A file in the way makes the folder for the kept
    // file impossible, so that folder is named; with a link the place the kept file would get is
    // named.
    std::string blocked;  // relative to the install folder: a file, or a link to "elsewhere/<n>"
    bool link;
    ProductTaskIssue issue;
    std::string related;
  };
  using enum ProductTaskIssue;
  const Case cases[] = {
      {"a file of the folder's name", folderName, false, kFailedToCreateDirectory, folderName + "/kept/Sub"},
      {"the folder is a link", folderName, true, kFailedToWriteToFile, folderName + "/kept/Sub/changed.txt"},
      {"its kept files are a link", folderName + "/kept", true, kFailedToWriteToFile,
       folderName + "/kept/Sub/changed.txt"},
  };
  setTask(ProductTaskKind::kUpdate, kVersion + 1);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string folder = "W" + std::to_string(index);
    // The index is raised here, after the line above has used it, so W0 goes with elsewhere/0 and
    // each case has its own link target.
    const std::string elsewhere = "elsewhere/" + std::to_string(index++);
    m_folder.write("content/" + folder + "/Sub/changed.txt", "the installed version");
    if (c.link) {
      fs::create_directories(m_folder.native(elsewhere));
      // For the link at "kept" this makes the folder around it, so that only the inner part is a
      // link. For the link in place of the folder itself it finds the install folder already
      // there.
      fs::create_directories(content(folder + "/" + c.blocked).parent_path());
      fs::create_directory_symlink(m_folder.native(elsewhere), content(folder + "/" + c.blocked));
    } else {
      m_folder.write("content/" + folder + "/" + c.blocked, "the user's file");
    }
    PerformProductTaskExtractStep step = makeStep(51, archive, folder);
    step.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
    const fyrne::Result<PackageExtractProgress> result = runStep(step);
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector{c.issue});
    EXPECT_EQ(record->relatedPath, fyrne::Path(target(folder + "/" + c.related)));
    // The old file is still at its own place: the step refuses before moving it, so there is no
    // moment at which neither version is there.
    EXPECT_EQ(m_folder.read("content/" + folder + "/Sub/changed.txt"), "the installed version");
    EXPECT_TRUE(testing::partialFiles(treeOf(content(folder))).empty());
    if (c.link) {
      EXPECT_TRUE(m_folder.names(elsewhere).empty()) << "nothing went through the link";
    }
  }

  // The entry name differs in case from the real folder. On a volume that ignores case the two are
  // one folder, so an exact comparison of names would let the entry in.
  const fs::path inside = craftArchive(52, "inside", "a.txt\tsafe\n.Replaced-Files/kept/a.txt\tplanted\n");
  const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(52, inside, "I"));
  const model::ProductTaskError* record = taskErrorOf(result);
  ASSERT_NE(record, nullptr) << describe(result);
  EXPECT_EQ(issuesOf(*record), std::vector{kDestinationPathIsNotAChildOfBasePath});
  EXPECT_FALSE(fs::exists(content("I/.Replaced-Files")));
}

// Runs updates over one existing file whose content, time stamp and policy vary. Agreement in size
// and time is not enough to keep a file; the bytes decide.
TEST_F(ExtractStepTest, UpdatesKeepOnlyWhatIsTheUsersOrUnchanged) {
  source("update", "a.wav", "archive a", 1600000000);
  const fs::path archive = zipTree(19, "update");
  using enum ExistingFilesPolicy;
  struct Case {
    const char* trace;
    std::string before;
    long long modified;
    ExistingFilesPolicy policy;
    bool conflict;
    std::string after;
    Items files;  // of the final protocol
  };
  // "previous!" and "archive a" both have 9 bytes, so size cannot tell them apart. Under kSkip the
  // file is listed with size 0 here, while the download in DecidesForExistingFiles leaves a
  // skipped file out of its protocol.
  const Case cases[] = {
      {"the user's changed file under kSkip", "changed by the user", 1700000000, kSkip, false,
       "changed by the user", {{"a.wav", 0}}},
      {"same size, changed content, kOverwrite", "previous!", 1500000000, kOverwrite, false, "archive a",
       {{"a.wav", 9}}},
      {"same size, changed content, kStop", "previous!", 1500000000, kStop, true, "previous!", {}},
      {"same content, another time stamp", "archive a", 1500000000, kStop, false, "archive a", {{"a.wav", 0}}},
      // Two versions packed in the same second: size and time stamp agree, the bytes do not.
      {"same size and time stamp, kStop", "previous!", 1600000001, kStop, true, "previous!", {}},
      {"same size and time stamp, kOverwrite", "previous!", 1600000000, kOverwrite, false, "archive a",
       {{"a.wav", 9}}},
  };
  setTask(ProductTaskKind::kUpdate, kVersion + 1);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string folder = "V" + std::to_string(index++);
    m_folder.write("content/" + folder + "/a.wav", c.before);
    // The stamp is set after the write, which would otherwise leave the current time on the file.
    setModified(content(folder + "/a.wav"), c.modified);
    PerformProductTaskExtractStep step = makeStep(19, archive, folder);
    step.existingFilesPolicy = c.policy;
    const fyrne::Result<PackageExtractProgress> result = runStep(step);
    EXPECT_EQ(m_folder.read("content/" + folder + "/a.wav"), c.after);
    if (c.conflict) {
      const model::ProductTaskError* record = taskErrorOf(result);
      ASSERT_NE(record, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kDestinationFileConflict});
      // A conflict leaves no final protocol from this run, so the check below is for the cases
      // that went through.
      continue;
    }
    ASSERT_TRUE(result) << describe(result);
    const std::optional<model::ExtractionProtocol> saved = protocol(19, false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(itemsOf(saved->filePaths), c.files);
  }
}

// Makes a write fail partway through an entry and checks that the old file is kept and that the
// error blames missing space only when the free space is indeed too small.
TEST_F(ExtractStepTest, DiskFullLeavesTheTargetUntouched) {
  source("full", "big.raw", noise(kMiB, 3));
  const fs::path archive = zipTree(20, "full", "-r -0");
  const std::string previous = "previous";
  using enum ProductTaskIssue;
  struct Case {
    const char* trace;
    unsigned long long freeSpace;
    std::vector<ProductTaskIssue> issues;
  };
  // Both cases fail at the same write and differ only in the reported free space. 1000 bytes
  // cannot hold the entry of 1 MiB, so the second issue is added; 1 << 40 bytes can, so the write
  // failure stands alone.
  const Case cases[] = {
      {"entry larger than the free space", 1000, {kFailedToWriteToFile, kInsufficientContentSpace}},
      {"entry within the free space", 1ULL << 40, {kFailedToWriteToFile}},
  };
  // No space check before the walk in an update.
  setTask(ProductTaskKind::kUpdate, kVersion);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string folder = "F" + std::to_string(index++);
    m_folder.write("content/" + folder + "/big.raw", previous);
    // Fixes the free space the step is told for this folder, so the result does not depend on the
    // disk the test runs on.
    fyrne::platform::setVolumeFreeSpaceForTesting(target(folder), c.freeSpace);
    PerformProductTaskExtractStep step = makeStep(20, archive, folder);
    step.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
    // An optional, so the result can be made inside the block below and still be read after the
    // limit is gone.
    std::optional<fyrne::Result<PackageExtractProgress>> result;
    {
      // At 256 KiB the limit is a quarter of the entry, so writing starts and then fails. It lives
      // just as long as the block, so later writes of the test are not held to it.
      fyrne::vfs::test::FileSizeLimit limit(256 * 1024);
      result = runStep(step);
    }
    const model::ProductTaskError* record = taskErrorOf(*result);
    ASSERT_NE(record, nullptr) << describe(*result);
    EXPECT_EQ(issuesOf(*record), c.issues);
    EXPECT_EQ(record->relatedPath, fyrne::Path(target(folder + "/big.raw")));
    if (c.issues.size() == 2) {
      // At least the size of the entry, not an exact figure: the step may ask for more than the
      // bare content.
      EXPECT_GE(record->requiredContentSpace.value, kMiB);
      EXPECT_EQ(record->availableContentSpace.value, c.freeSpace);
    }
    EXPECT_EQ(m_folder.read("content/" + folder + "/big.raw"), previous);
    EXPECT_TRUE(testing::partialFiles(treeOf(content(folder))).empty());
  }
}

// Downloads compare the free space with the whole need before the walk, while updates go straight
// on. The boundary is tried from both sides, one byte short and exactly enough.
TEST_F(ExtractStepTest, ChecksTheSpaceOfDownloadsBeforeTheWalk) {
  source("space", "a.wav", std::string(5000, 'a'));
  source("space", "D/b.wav", std::string(7000, 'b'));
  const fs::path archive = zipTree(21, "space");
  // 5000 + 7000 bytes of content plus 1048576 make 1060576, the figure the error must name. The
  // comparison is not strict: that many free bytes are enough.
  const unsigned long long figure = 12000 + 1048576;
  struct Case {
    const char* trace;
    ProductTaskKind kind;
    unsigned long long freeSpace;
    bool fails;
  };
  // The failing case has to stay first. It expects no protocol at all, while the cases after it
  // save one that nothing clears.
  const Case cases[] = {
      {"download, one byte short", ProductTaskKind::kDownload, figure - 1, true},
      {"download, exactly enough", ProductTaskKind::kDownload, figure, false},
      {"update, no check", ProductTaskKind::kUpdate, 10, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string folder = "S" + std::to_string(index++);
    fs::create_directories(content(folder));
    fyrne::platform::setVolumeFreeSpaceForTesting(target(folder), c.freeSpace);
    setTask(c.kind, kVersion);
    const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(21, archive, folder));
    if (!c.fails) {
      ASSERT_TRUE(result) << describe(result);
      continue;
    }
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kInsufficientContentSpace});
    EXPECT_EQ(record->requiredContentSpace.value, figure);
    EXPECT_EQ(record->availableContentSpace.value, c.freeSpace);
    // The folder was made by the test, so it exists, but neither a file nor a subfolder may have
    // been added.
    EXPECT_TRUE(m_folder.names("content/" + folder).empty());
    EXPECT_TRUE(protocolFiles().empty());
  }
}

// A dry run walks the archive and counts, but writes neither files nor a protocol. The counts must
// equal those of a real run, as they are taken from the same walk.
TEST_F(ExtractStepTest, DryRunsWriteNothing) {
  source("dry", "S/1.wav", "one");
  source("dry", "S/2.wav", "two");
  source("dry", "T/3.wav", "three");
  source("dry", ".DS_Store", "x");
  const fs::path archive = zipTree(22, "dry");

  PerformProductTaskExtractStep dry = makeStep(22, archive, "Dry");
  dry.dryRun = true;
  const fyrne::Result<PackageExtractProgress> counted = runStep(dry);
  ASSERT_TRUE(counted) << describe(counted);
  EXPECT_TRUE(counted->protocolFilePath.empty());
  // The install folder itself is made even by a dry run; only its content is left out.
  EXPECT_TRUE(fs::is_directory(content("Dry")));
  EXPECT_TRUE(m_folder.names("content/Dry").empty());
  EXPECT_TRUE(protocolFiles().empty());

  const fyrne::Result<PackageExtractProgress> real = runStep(makeStep(22, archive, "Real"));
  ASSERT_TRUE(real) << describe(real);
  // Puts the figures in one list, so a single comparison covers them all. The size is cast because
  // braces do not allow an unsigned value to narrow into long long.
  const auto counts = [](const PackageExtractProgress& p) {
    return std::vector<long long>{static_cast<long long>(p.processedSize.value), p.listedItemCount,
                                  p.excludedItemCount,  p.processedDirCount,
                                  p.processedFileCount, p.extractedFileCount,
                                  p.skippedFileCount};
  };
  EXPECT_EQ(counts(*counted), counts(*real));

  // Over the installation: T is gone and S/1.wav changed; the dry run reports the conflict and
  // changes nothing, the protocol included.
  fs::remove_all(content("Real/T"));
  m_folder.write("content/Real/S/1.wav", "changed");
  const std::vector<std::string> protocolsBefore = protocolFiles();
  const std::string finalProtocol = m_folder.read("settings/protocol/" + protocolsBefore.front());
  // The snapshot is taken after T was removed. Folders of a level come first in the walk, so T
  // would be made again before S/1.wav is reached; the comparison below shows that the dry run
  // does not do so.
  const Tree before = treeOf(content("Real"));
  const fyrne::Result<PackageExtractProgress> conflict = runStep(dry = [&] {
    PerformProductTaskExtractStep step = makeStep(22, archive, "Real");
    step.dryRun = true;
    return step;
  }());
  const model::ProductTaskError* record = taskErrorOf(conflict);
  ASSERT_NE(record, nullptr) << describe(conflict);
  EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kDestinationFileConflict});
  EXPECT_EQ(record->relatedPath, fyrne::Path(target("Real/S/1.wav")));
  EXPECT_EQ(treeOf(content("Real")), before);
  EXPECT_EQ(protocolFiles(), protocolsBefore);
  EXPECT_TRUE(m_folder.read("settings/protocol/" + protocolsBefore.front()) == finalProtocol);
}

// A temporary protocol left by an earlier run is taken over only if both its version and its
// destination match; otherwise its list says nothing about the folder at hand.
TEST_F(ExtractStepTest, AdoptsOnlyAMatchingEarlierProtocol) {
  source("earlier", "S/1.wav", "one");
  source("earlier", "S/2.wav", "two");
  const fs::path archive = zipTree(23, "earlier");
  struct Case {
    const char* trace;
    long long versionId;
    const char* destination;  // of the earlier protocol
    bool adopted;
  };
  const Case cases[] = {
      {"another version", kVersion - 1, "M", false},
      {"another destination", kVersion, "elsewhere", false},
      {"same version and destination", kVersion, "M", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    model::ExtractionProtocol earlier;
    earlier.variantId = kVariant;
    earlier.versionId = c.versionId;
    earlier.packageId = 23;
    earlier.destPath = m_folder.path(std::string("content/") + c.destination);
    // old/x.wav is not in the archive, so the new run cannot list it on its own. Finding it in the
    // result proves that the earlier list was taken over.
    earlier.filePaths = {{fyrne::Path("old/x.wav"), 12}, {fyrne::Path("S/1.wav"), 3}};
    earlier.dirPaths = {{fyrne::Path("old"), 0}};
    ASSERT_TRUE(host().runner().run(actions::SaveExtractionProtocol{earlier, true}));
    fs::remove_all(content("M"));
    // This file differs from its entry and stops the run after S/1.wav. Only a stopped run leaves
    // a temporary protocol to look at.
    m_folder.write("content/M/S/2.wav", "not two");
    const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(23, archive, "M"));
    ASSERT_NE(taskErrorOf(result), nullptr) << describe(result);
    const std::optional<model::ExtractionProtocol> saved = protocol(23, true);
    ASSERT_TRUE(saved.has_value());
    if (c.adopted) {
      // The items the new run has handled come first, then the rest of the earlier list. S/1.wav
      // was in both and appears once.
      EXPECT_EQ(itemsOf(saved->filePaths), (Items{{"S/1.wav", 3}, {"old/x.wav", 12}}));
      EXPECT_EQ(itemsOf(saved->dirPaths), (Items{{"S", 0}, {"old", 0}}));
    } else {
      EXPECT_EQ(itemsOf(saved->filePaths), (Items{{"S/1.wav", 3}}));
      EXPECT_EQ(itemsOf(saved->dirPaths), (Items{{"S", 0}}));
    }
  }
}

// Tries the ways in which an archive or the destination could lead a write elsewhere: names,
// clashing entries, absolute paths and links.
TEST_F(ExtractStepTest, NeverWritesOutsideTheDestination) {
  // Archives refused whole, before anything is written: a name leaving the destination, a name
  // that is no valid text, and a file and a folder of one name (in either order, and with the
  // folder as an entry of its own), which cannot both stand in the destination.
  const fs::path refused[] = {
      craftArchive(24, "parent", "a.txt\tsafe\n../evil.txt\tevil\n"),
      craftArchive(25, "invalid", "a.txt\tsafe\nab\\xff.txt\tinvalid name\n"),
      craftArchive(30, "clash-file-first", "a.txt\tnew a\nclash\tfile\nclash/child.txt\tnew child\n"),
      craftArchive(31, "clash-folder-first", "a.txt\tnew a\nclash/child.txt\tnew child\nclash\tfile\n"),
      craftArchive(32, "clash-folder-entry", "clash/\t\nnew.txt\tnew\nclash\tfile\n"),
  };
  const fs::path absolute = craftArchive(26, "absolute", "/abs/x.txt\tabsolute\n");
  // What an earlier version left in the destination, with its protocol.
  m_folder.write("content/X/dest/a.txt", "earlier a");
  m_folder.write("content/X/dest/clash/child.txt", "earlier child");
  model::ExtractionProtocol earlier;
  earlier.variantId = kVariant;
  earlier.versionId = kVersion - 1;
  earlier.packageId = 33;
  earlier.destPath = m_folder.path("content/X/dest");
  // The sizes are those of the two files written above, "earlier a" with 9 bytes and "earlier
  // child" with 13.
  earlier.filePaths = {{fyrne::Path("a.txt"), 9}, {fyrne::Path("clash/child.txt"), 13}};
  earlier.dirPaths = {{fyrne::Path("clash"), 0}};
  ASSERT_TRUE(host().runner().run(actions::SaveExtractionProtocol{earlier, false}));
  // The tree is taken one level above the destination, because "../evil.txt" would land in X
  // beside dest. A snapshot of dest alone would miss it.
  const Tree before = treeOf(content("X"));
  const std::vector<std::string> protocolsBefore = protocolFiles();
  const std::string earlierProtocol = m_folder.read("settings/protocol/" + protocolsBefore.front());
  for (const fs::path& archive : refused) {
    SCOPED_TRACE(archive.filename().string());
    // The file names begin with the package number, and stoll stops at the first character that is
    // no digit, so a name beginning with "24_" gives 24.
    const long long packageId = std::stoll(archive.filename().string());
    const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(packageId, archive, "X/dest"));
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kInvalidArchive});
    EXPECT_EQ(record->relatedPath, fyrne::Path(archive.string()));
    EXPECT_EQ(treeOf(content("X")), before);
    EXPECT_EQ(protocolFiles(), protocolsBefore);
    EXPECT_EQ(m_folder.read("settings/protocol/" + protocolsBefore.front()), earlierProtocol);
  }
  // A leading "/" is dropped by the archive reader: the entry lands below the destination.
  const fyrne::Result<PackageExtractProgress> result = runStep(makeStep(26, absolute, "Abs"));
  ASSERT_TRUE(result) << describe(result);
  EXPECT_EQ(m_folder.read("content/Abs/abs/x.txt"), "absolute");
  EXPECT_EQ(withoutFolderTimes(treeOf(content("Abs"))), withoutFolderTimes(unzipped(absolute, "absolute")));

  // A link in the destination where the archive has the folder A: the walk stops there and the
  // folder the link points to stays as it was.
  source("links", "A/in.txt", "inside");
  source("links", "target.txt", "the link's target");
  fs::create_symlink("target.txt", m_folder.native("src/links/link.txt"));
  // The option -y packs the link as a link. Without it the archive would hold a copy of the file
  // it points to, and the last part of this test would check nothing.
  const fs::path links = zipTree(27, "links", "-r -y");
  m_folder.write("elsewhere/keep.txt", "keep");
  fs::create_directories(content("L"));
  // The destination already has a link called A where the archive has a folder. Following it would
  // put in.txt into "elsewhere".
  fs::create_directory_symlink(m_folder.native("elsewhere"), content("L/A"));
  const fyrne::Result<PackageExtractProgress> stopped = runStep(makeStep(27, links, "L"));
  const model::ProductTaskError* record = taskErrorOf(stopped);
  ASSERT_NE(record, nullptr) << describe(stopped);
  EXPECT_EQ(issuesOf(*record), std::vector{ProductTaskIssue::kDestinationPathExistsAndNotADirectory});
  EXPECT_EQ(record->relatedPath, fyrne::Path(target("L/A")));
  EXPECT_EQ(m_folder.names("elsewhere"), std::vector<std::string>{"keep.txt"});

  // A link entry is a plain file holding the link's text.
  const fyrne::Result<PackageExtractProgress> plain = runStep(makeStep(27, links, "Plain"));
  ASSERT_TRUE(plain) << describe(plain);
  // symlink_status looks at the entry itself. A status that follows links would also say regular
  // for a link, since target.txt lies beside it. The text below settles it as well: following a
  // link would read "the link's target".
  EXPECT_EQ(fs::symlink_status(content("Plain/link.txt")).type(), fs::file_type::regular);
  EXPECT_EQ(m_folder.read("content/Plain/link.txt"), "target.txt");
}

// Recomputes the fraction of each report from the item counts and checks the least time between
// reports, that the fraction does not fall, and the steps inside one large entry.
TEST_F(ExtractStepTest, ReportsProgressThrottledAndWithinLargeFiles) {
  for (int i = 0; i < 30; ++i) {
    source("progress", "f" + std::to_string(i) + ".wav", std::string(static_cast<std::size_t>(100 + i), 'x'));
  }
  for (int i = 0; i < 5; ++i) {
    source("progress", "Z/z" + std::to_string(i) + ".wav", "z");
  }
  // Stored and not deflated because of its suffix. It sorts before the f files, so after the
  // folder Z it is the second entry of the walk.
  source("progress", "a_big.raw", noise(512 * 1024, 4));
  const fs::path archive = zipTree(28, "progress", "-r -n .raw");
  constexpr int kEntries = 1 + 1 + 30 + 5;  // Z, a_big.raw, f*.wav, Z/z*.wav
  const std::string big = "/a_big.raw";

  // The first report (Z) and those of the large file take 0.3 s each, so the large file reports
  // at its start and after each of its chunks; the small files that follow come faster than the
  // throttle lets reports through.
  std::vector<Report> reports;
  const fyrne::Result<PackageExtractProgress> result =
      runStep(makeStep(28, archive, "G"), &reports, [&](fyrne::detail::ActionState&, const Report& report) {
        if (reports.size() == 1 || report.progress.currentItemPath.text() == big) {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
      });
  ASSERT_TRUE(result) << describe(result);
  EXPECT_EQ(result->listedItemCount, kEntries);
  EXPECT_EQ(result->processedFileCount, 36);
  EXPECT_EQ(result->processedDirCount, 1);
  EXPECT_EQ(result->extractedFileCount, 36);
  // 37 entries plus the root make 38. The large file, listed second, therefore starts at (2 - 1) /
  // 38, about 0.026.
  const float n = static_cast<float>(kEntries + 1);  // the index counts the root
  int withinBig = 0;
  unsigned long long bigStart = 0;
  // The last report is left out, because it stands for the finished run and not for an entry; its
  // fraction is checked at the end.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    SCOPED_TRACE(i);
    const Report& report = reports[i];
    if (i > 0) {
      // A little less than a quarter of a second, so that the measured times may be off by a
      // millisecond.
      EXPECT_GE(std::chrono::duration<double>(report.time - reports[i - 1].time).count(), 0.249);
      EXPECT_GE(report.fraction, reports[i - 1].fraction);
    }
    const float base = static_cast<float>(report.progress.listedItemCount - 1) / n;
    const bool inBig = report.progress.currentItemPath.text() == big;
    // The first report for the large file is a start like that of any other entry. Later ones in a
    // row for the same path lie inside it and are handled below.
    if (!inBig || i == 0 || reports[i - 1].progress.currentItemPath.text() != big) {
      EXPECT_FLOAT_EQ(report.fraction, base) << "a report at the start of an entry";
      // Keeps the size processed before the large file, so that the reports inside it can be
      // measured from there.
      bigStart = inBig ? report.progress.processedSize.value : 0;
      continue;
    }
    ++withinBig;
    // The share of the file's 512 KiB that is done. After 256 KiB it is 0.5, and the expected
    // fraction is (1 + 0.5) / 38, about 0.039.
    const float within = static_cast<float>(report.progress.processedSize.value - bigStart) / (512.0f * 1024.0f);
    EXPECT_GT(within, 0.0f);
    EXPECT_NEAR(report.fraction, base + within / n, 1e-6);
  }
  EXPECT_GE(withinBig, 6) << "a report after each chunk that came 0.25 s after the last";
  EXPECT_LE(reports.size(), 13U) << "Z, the large file (start and chunks), the first small file after it, the end";
  EXPECT_EQ(reports.back().fraction, 1.0f);
}

// The temporary sibling is the file name with a dot before it and ".part" after it, six bytes
// more. Long names have to be cut for that, without breaking a character or making two targets
// share one sibling.
TEST(PartialFilePathTest, HiddenSiblingWithinTheNameLimit) {
  const std::string longName(300, 'n');
  std::string accents(240, 'a');
  for (int i = 0; i < 8; ++i) {
    accents += "\xC3\xA9";  // two bytes each, so a cut may fall inside one
  }
  // 240 + 16 + 4 = 260 bytes, over the limit of 255 even before anything is added.
  accents += ".wav";
  const fyrne::Path shortTarget("/c/P/a.wav");
  EXPECT_EQ(actions::makePartialFilePath(shortTarget), fyrne::Path("/c/P/.a.wav.part"));
  // The name of 250 bytes would itself fit, but with the six added bytes it comes to 256, one too
  // many. It catches a cut that looks only at the original name.
  for (const std::string& name : {longName, accents, std::string(250, 'b')}) {
    SCOPED_TRACE(name.size());
    const fyrne::Path partial = actions::makePartialFilePath(fyrne::Path("/c/P/" + name));
    ASSERT_TRUE(partial.valid());
    EXPECT_EQ(partial.parent(), fyrne::Path("/c/P"));
    const std::string_view file = partial.fileName();
    EXPECT_LE(file.size(), 255U);
    EXPECT_TRUE(file.starts_with(".") && file.ends_with(".part")) << file;
    EXPECT_TRUE(fyrne::unicode::isValidUtf8(file));
  }
  // The names have 300 and 301 bytes and differ in the last one, which a plain cut would remove
  // from both. The two would then write to one temporary file.
  EXPECT_NE(actions::makePartialFilePath(fyrne::Path("/c/" + longName)),
            actions::makePartialFilePath(fyrne::Path("/c/" + longName + "x")));
}

// The driver extracts an archive in a process of its own, which the test kills at random points
// of the work (after a number of files, drawn for each run, that this run wrote) and starts again
// until a run succeeds.
TEST_F(ExtractStepTest, KilledProcessesEndWithTheWholeArchive) {
  // The seed fixes the numbers drawn for the kills. The exact moment a process dies still depends
  // on the machine, so a repeated run is close but not identical.
  const unsigned seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  std::mt19937 random(seed);
  for (int i = 0; i < 2000; ++i) {
    // Every hundredth file has 256 KiB, the others from 200 to 4199 bytes: for i = 999 it is 200 +
    // 6993 % 4000 = 3193. Kills can thus fall within a long write as well as between short ones.
    const std::size_t size = i % 100 == 0 ? 256 * 1024 : 200 + static_cast<std::size_t>(i) * 7 % 4000;
    // The files go round 40 folders, 50 in each, and every third is stored. Content and time stamp
    // depend on i, so a file that took the place of another would show in the comparison.
    source("killed", "Top/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + (i % 3 == 0 ? ".raw" : ".wav"),
           noise(size, static_cast<unsigned>(i)), 1600000000 + i);
  }
  const fs::path archive = zipTree(29, "killed", "-r -n .raw", "Top");
  // Top is the root of the extraction, so it is taken off the reference. What remains is 2000
  // files and 40 folders.
  const Tree reference = subtree(withoutFolderTimes(unzipped(archive, "killed")), "Top");
  // The driver gets the same settings folder as the test, which is how protocol() can read here
  // what the other process saved there.
  const std::vector<std::string> arguments = {
      QETH_TASK_STEP_DRIVER, "PerformProductTaskExtractStep", "packageId=29",
      "archivePath=" + archive.string(), "archiveRootPath=/Top", "destinationPath=" + target("K"),
      "expectedArchiveSize=" + std::to_string(fs::file_size(archive)),
      "settingsPath=" + m_folder.native("settings").string(), "kind=1", "variantId=" + std::to_string(kVariant),
      "versionId=" + std::to_string(kVersion)};
  // Whole files and folders: a partial file a kill left behind becomes its whole file in the next
  // run, which then adds nothing to a count that included the partial one.
  const auto placed = [this] {
    // Before the first run the folder K does not exist. The error code then ends the loop at once
    // with a count of 0, where the throwing form would end the test.
    std::error_code error;
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(content("K"), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      count += it->path().filename().string().ends_with(".part") ? 0 : 1;
    }
    return count;
  };
  // 24 runs write at most 24 * 80 of the 2,000 files, so each run ends with files still to write.
  std::uniform_int_distribution<int> killAfter(1, 60);
  std::uniform_int_distribution<int> leeway(0, 20);
  for (int attempt = 0; attempt < 24; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::size_t before = placed();
    const int after = killAfter(random);
    ASSERT_GE(testing::killExtractionAfterFiles(arguments, after, after + leeway(random)), after);
    // Each kill came in the middle of the walk: files of this run stand, others are still missing.
    const std::size_t now = placed();
    // The count grows with every run, so a run that started over or only repeated finished work
    // would fail here.
    EXPECT_GT(now, before);
    EXPECT_LT(now, reference.size());
    // Whatever the moment, a protocol lists everything the runs have placed so far.
    const std::optional<model::ExtractionProtocol> temporary = protocol(29, true);
    ASSERT_TRUE(temporary.has_value());
    const std::set<std::string> listed = listedPaths(*temporary);
    // The check goes one way only: what is on disk must be listed, while a listed item may still
    // be missing. So an item has to be in a saved protocol before it appears under its final name.
    for (const auto& [name, node] : treeOf(content("K"))) {
      if (!name.ends_with(".part")) {
        ASSERT_TRUE(listed.contains(name)) << name << " is in no protocol";
      }
    }
  }
  const std::string outcome = testing::runDriverUntilDone(arguments, 5, std::chrono::seconds(120));
  ASSERT_EQ(outcome, "OK");
  const Tree extracted = withoutFolderTimes(treeOf(content("K")));
  EXPECT_TRUE(testing::partialFiles(extracted).empty());
  EXPECT_EQ(extracted.size(), reference.size());
  // A plain truth test, because EXPECT_EQ would print both trees with the contents of thousands of
  // files on a mismatch.
  EXPECT_TRUE(extracted == reference) << "the tree differs from unzip's";
  const std::optional<model::ExtractionProtocol> saved = protocol(29, false);
  ASSERT_TRUE(saved.has_value());
  // The names of the reference, files and folders alike. The final protocol must hold exactly
  // these, including what the killed runs had placed.
  std::set<std::string> expected;
  for (const auto& [name, node] : reference) {
    expected.insert(name);
  }
  EXPECT_EQ(listedPaths(*saved), expected);
}

}  // namespace
}  // namespace qeth::app
