// Where a download task keeps its archives, as a user on a machine with other users meets it:
// signed in at the sign-in server, the product downloaded from nginx through the task that a
// Download creates, into the temporary folder the settings give (the system's by default).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/GetTempPathProblem.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "support/AppRoadTest.h"
#include "support/GroupDatabaseScope.h"
#include "support/LogCapture.h"

namespace qeth::app::testing {
namespace {

using fyrne::EntityId;

// A user id that is not the process's: the tests run as root, which may give files away.
constexpr uid_t kOtherUser = 65534;

mode_t entryMode(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Bytes no compressor shrinks, so that two archives of the same names and lengths have one size.
std::string incompressible(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() & 0xff);
  }
  return bytes;
}

std::string privateName() { return "fyrne-" + std::to_string(geteuid()); }

class TaskTempFolderTest : public AppRoadTest {
protected:
  static constexpr long long kPackageId = 51;

  // Signs in with one release of the product, "v1.zip" served from `location`, points the
  // system's temporary folder at "tmp" in the test's folder, a folder anyone may write (mode
  // 1777), as /tmp is, and the user's cache folder at "cache". `tempSetting` is the settings'
  // temporary folder (empty: the default). Other users reach the test's folder, as they reach
  // a home folder of mode 0755.
  void start(std::map<std::string, std::string> files, const std::string& location, const fyrne::Path& tempSetting) {
    ASSERT_EQ(chmod(m_folder.native().c_str(), 0755), 0);
    m_files = std::move(files);
    const fs::path systemTemp = makeShared("tmp");
    m_environment.set("TMPDIR", systemTemp.string());
    m_environment.set("XDG_CACHE_HOME", m_folder.native("cache").string());
    startSignedOut({{1, "1.0.0", kPackageId, "v1", m_files, 30, location}});
    ASSERT_TRUE(storage().patch<model::DownloadSettings>(
        m_root, [&](model::DownloadSettings& settings) { settings.defaultTempPath = tempSetting; }));
    signIn();
    const auto listed = offeredProduct();
    ASSERT_TRUE(listed);
    m_entity = listed->first;
  }

  fs::path makeShared(std::string_view name) {
    const fs::path folder = m_folder.native(name);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    return folder;
  }

  // The default temporary folder: the user's own in the cache folder.
  fs::path ownTemp() { return m_folder.native("cache") / privateName(); }

  std::string archiveName() const {
    const auto size = fs::file_size(m_nginx.servedFile("v1.zip"));
    return std::to_string(kPackageId) + "_" + std::to_string(size) + "_" + std::to_string(size) + ".zip";
  }

  // nginx's requests for the archive, as "<status> <range>".
  std::vector<std::string> archiveRequests() const {
    std::vector<std::string> found;
    for (const std::string& line : m_nginx.accessLog()) {
      if (line.find(" /files/v1.zip ") == std::string::npos && line.find(" /slow/v1.zip ") == std::string::npos) {
        continue;
      }
      const std::size_t status = line.find(" HTTP/") == std::string::npos ? 0 : line.find(' ', line.find(" HTTP/") + 1) + 1;
      const std::size_t rangeEnd = line.rfind('"');
      const std::size_t rangeStart = line.rfind('"', rangeEnd - 1) + 1;
      found.push_back(line.substr(status, 3) + " " + line.substr(rangeStart, rangeEnd - rangeStart));
    }
    return found;
  }

  // nginx logs a request once its answer went out: waits until `count` requests for the archive
  // are logged.
  std::vector<std::string> waitForArchiveRequests(std::size_t count) {
    EXPECT_TRUE(host().tickUntil([&] { return archiveRequests().size() >= count; }));
    return archiveRequests();
  }

  // The installed "Read Me.txt" is the shipped one (a planted one begins "theirs").
  void expectShippedReadMe(const fs::path& product) const {
    const std::string text = readText(product / "Read Me.txt");
    EXPECT_TRUE(text == m_files.at("Read Me.txt")) << "the installed Read Me.txt begins \"" << text.substr(0, 10) << "\"";
  }

  // The names in `folder`, each with its content ("/" for a folder).
  static std::map<std::string, std::string> entriesOf(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      entries[entry.path().filename().string()] = entry.is_directory() ? "/" : readText(entry.path());
    }
    return entries;
  }

  // Creates the product's download task without running the task controller in between.
  fyrne::Result<fyrne::Any> createTask() {
    actions::CreateProductTask create;
    create.taskKind = ProductTaskKind::kDownload;
    create.doCreateTask = true;
    return runner().run(fyrne::Any(create), m_entity);
  }

  // Waits until the task completed; it must not fail.
  void waitForTheEnd() {
    ASSERT_TRUE(host().tickUntil(
        [&] { return has<model::ProductTaskCompletedTag>(m_entity) || has<model::ProductTaskError>(m_entity); }));
    const std::optional<model::ProductTaskError> error = component<model::ProductTaskError>(m_entity);
    ASSERT_FALSE(error) << model::formatProductTaskError(*error);
  }

  // The settings' temporary folder is refused for `reason`, by their page and the task planning.
  void expectRefused(const std::string& reason) {
    EXPECT_EQ(runner().run(actions::GetTempPathProblem{}), reason);
    const fyrne::Result<fyrne::Any> created = createTask();
    EXPECT_NE(outcome(created).find("InvalidTempPath"), std::string::npos) << outcome(created);
    EXPECT_FALSE(has<model::ProductTask>(m_entity));
  }

  std::map<std::string, std::string> m_files;
  EntityId m_entity{0};
  LogCapture m_log{{"app.tasks"}};
  // The group of the test's folders has another member.
  GroupDatabaseScope m_sharedGroup;
};

// The product's own files, and an archive of the same size that another user made with files
// of their choosing.
const std::map<std::string, std::string> kShipped = {{"Read Me.txt", "as shipped " + incompressible(3000, 1)},
                                                     {"kick.wav", incompressible(5000, 2)}};
const std::map<std::string, std::string> kPlanted = {{"Read Me.txt", "theirs!!!! " + incompressible(3000, 3)},
                                                     {"kick.wav", incompressible(5000, 4)}};

// What a case plants in the task's temporary folder before the download.
struct PlantedCase {
  const char* id;
  bool validator;         // planted under the validator's name, else the archive's
  std::string_view what;  // as the warning names it
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.id; }

class PlantedEntryTest : public TaskTempFolderTest, public ::testing::WithParamInterface<PlantedCase> {};

// Whatever stands under the archive's name, or its validator's, in the task's temporary folder
// before the download, and is not a regular file of the user's, is set aside with a warning:
// the real package is downloaded from the server and installed, nothing planted is used or
// written through.
TEST_P(PlantedEntryTest, IsSetAsideAndThePackageDownloadedFromTheServer) {
  const PlantedCase& c = GetParam();
  const std::string_view id = c.id;
  start(kShipped, "/files/", fyrne::Path());
  // The program makes its folder; the test plants into it what another user would.
  const fs::path temp(std::string(runner().run(actions::GetSystemDefaultTempPath{}).text()));
  ASSERT_EQ(temp, ownTemp());
  const long long plantedSize = zipFiles(m_folder.native("src-theirs"), m_folder.native("planted.zip"), kPlanted, 30);
  ASSERT_EQ(plantedSize, static_cast<long long>(fs::file_size(m_nginx.servedFile("v1.zip"))));
  const fs::path archive = temp / archiveName();
  const fs::path validator = temp / ("." + archiveName() + ".validator");
  const fs::path mine = m_folder.native("mine.zip");
  fs::copy_file(m_folder.native("planted.zip"), mine);
  const std::string mineBefore = readText(mine);
  const fs::path planted = c.validator ? validator : archive;
  if (id == "AnotherUsersArchive") {
    fs::copy_file(m_folder.native("planted.zip"), planted);
    ASSERT_EQ(chown(planted.c_str(), kOtherUser, kOtherUser), 0);
  } else if (id == "Directory") {
    fs::create_directory(planted);
    std::ofstream(planted / "inside") << "left alone";
  } else {
    fs::create_symlink(mine, planted);
  }
  if (c.validator) {
    // A partial archive of the user's own beside it: resumed, with no validator to send.
    std::ofstream(archive, std::ios::binary) << readText(m_nginx.servedFile("v1.zip")).substr(0, 1000);
  }

  const std::optional<fs::path> installed = download(m_entity);
  ASSERT_TRUE(installed);
  expectShippedReadMe(*installed);
  EXPECT_EQ(readText(mine), mineBefore) << "a link is not written through";
  const std::vector<std::string> requests = waitForArchiveRequests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], c.validator ? "206 bytes=1000-" : "200 -");
  EXPECT_TRUE(m_log.contains(
      {"app.tasks", fyrne::LogLevel::kWarning,
       fmt::format("{} is {}, not a file of this user's: set aside, the package is downloaded afresh", planted.string(),
                   c.what)}));
  if (id == "Directory") {
    bool kept = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
      kept = kept || (entry.path().filename().string().ends_with(".set-aside") &&
                      readText(entry.path() / "inside") == "left alone");
    }
    EXPECT_TRUE(kept) << "a directory is renamed, its content kept";
  } else {
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << "the planted entry is gone";
  }
}

INSTANTIATE_TEST_SUITE_P(TaskTempFolder, PlantedEntryTest,
                         ::testing::Values(PlantedCase{"AnotherUsersArchive", false, "another user's file"},
                                           PlantedCase{"LinkToTheUsersArchive", false, "a link"},
                                           PlantedCase{"Directory", false, "a directory"},
                                           PlantedCase{"LinkAsTheValidator", true, "a link"}),
                         [](const ::testing::TestParamInfo<PlantedCase>& param) { return std::string(param.param.id); });

// The default temporary folder is the user's own subfolder of the user's cache folder: mode
// 0700, the archive in it 0600 while it downloads; a download paused there resumes with a range
// request.
TEST_F(TaskTempFolderTest, TheDefaultFolderIsTheUsersOwnAndAPausedDownloadResumesThere) {
  start({{"Read Me.txt", "as shipped"}, {"loop.wav", incompressible(6 * 1024 * 1024, 5)}}, "/slow/", fyrne::Path());
  const fyrne::Result<fyrne::Any> created = createTask();
  ASSERT_TRUE(created) << outcome(created);
  const fs::path temp = ownTemp();
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), temp.string());
  const fs::path archive = temp / archiveName();
  ASSERT_TRUE(host().tickUntil([&] { return fs::exists(archive) && fs::file_size(archive) > 512 * 1024; }));
  EXPECT_EQ(entryMode(temp), 0700u);
  EXPECT_EQ(entryMode(archive), 0600u);
  EXPECT_EQ(entryMode(temp / ("." + archiveName() + ".validator")), 0600u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder.native("tmp") / archiveName())));
  EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder.native("cache") / archiveName())));

  ASSERT_TRUE(runner().run(fyrne::Any(actions::PauseProductTask{}), m_entity));
  ASSERT_TRUE(host().tickUntil([&] {
    return m_log.mentions("app.tasks", "canceled") && runner().queueSize("download") == 0;
  }));
  const auto partial = fs::file_size(archive);
  ASSERT_LT(partial, fs::file_size(m_nginx.servedFile("v1.zip")));
  ASSERT_TRUE(runner().run(fyrne::Any(actions::StartProductTask{}), m_entity));
  ASSERT_TRUE(host().tickUntil([&] { return has<model::ProductTaskCompletedTag>(m_entity); }));
  const fs::path product(std::string(component<model::LocalProductVariant>(m_entity)->installPath.text()));
  EXPECT_EQ(readText(product / "loop.wav"), m_files.at("loop.wav"));
  const std::vector<std::string> requests = waitForArchiveRequests(2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "200 -");
  EXPECT_TRUE(requests[1].starts_with("206 bytes=")) << requests[1];
  EXPECT_NE(requests[1], "206 bytes=0-");
}

// A temporary folder the user picked, as another user may have prepared it.
struct ChosenCase {
  const char* id;
  mode_t mode;         // of the picked folder
  bool takenFirst;     // "fyrne-<uid>" in it is a link to a folder of another user's, with an
                       // archive of the package's size under the archive's name
  const char* reason;  // why the folder is refused; empty: the download goes on in the subfolder
};

void PrintTo(const ChosenCase& c, std::ostream* out) { *out << c.id; }

class ChosenFolderTest : public TaskTempFolderTest, public ::testing::WithParamInterface<ChosenCase> {};

// A picked folder that others can write gets the private subfolder where no one else can
// rename it (the sticky bit); one in which others can rename entries is refused with its
// reason, as is a sticky one whose subfolder's name another user took first. Whatever another
// user put there is neither installed, written nor deleted.
TEST_P(ChosenFolderTest, OthersCanWriteGetsThePrivateSubfolderOrTheFolderIsRefused) {
  const ChosenCase& c = GetParam();
  const fs::path shared = makeShared("shared");
  ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
  const fs::path sub = shared / privateName();
  const fs::path theirs = m_folder.native("theirs");
  const long long plantedSize = zipFiles(m_folder.native("src-theirs"), m_folder.native("planted.zip"), kPlanted, 30);
  if (c.takenFirst) {
    fs::create_directory(theirs);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    fs::create_directory_symlink(theirs, sub);
    ASSERT_EQ(lchown(sub.c_str(), kOtherUser, kOtherUser), 0);
  }
  start(kShipped, "/files/", m_folder.path("shared"));
  ASSERT_EQ(plantedSize, static_cast<long long>(fs::file_size(m_nginx.servedFile("v1.zip"))));
  if (c.takenFirst) {
    fs::copy_file(m_folder.native("planted.zip"), theirs / archiveName());
    ASSERT_EQ(chown((theirs / archiveName()).c_str(), kOtherUser, kOtherUser), 0);
  }
  const std::string theirArchive = c.takenFirst ? readText(theirs / archiveName()) : std::string();
  if (*c.reason != '\0') {
    std::string reason = c.reason;
    reason.replace(reason.find('@'), 1, c.takenFirst && std::string_view(c.id) == "SubfolderTakenFirst"
                                            ? sub.string()
                                            : shared.string());
    expectRefused(reason);
    EXPECT_FALSE(has<model::LocalProductVariant>(m_entity)) << "nothing is installed";
    EXPECT_TRUE(m_log.mentions("vfs.native", reason));
    EXPECT_TRUE(archiveRequests().empty());
    if (c.takenFirst) {
      EXPECT_EQ(readText(theirs / archiveName()), theirArchive) << "their archive is neither written nor deleted";
      std::vector<fs::path> inTheirs;
      for (const fs::directory_entry& entry : fs::directory_iterator(theirs)) {
        inTheirs.push_back(entry.path());
      }
      EXPECT_EQ(inTheirs, std::vector<fs::path>{theirs / archiveName()});
    }
    return;
  }
  EXPECT_EQ(runner().run(actions::GetTempPathProblem{}), "");
  EXPECT_TRUE(fs::is_empty(shared)) << "the check makes nothing";
  const std::optional<fs::path> installed = download(m_entity);
  ASSERT_TRUE(installed);
  expectShippedReadMe(*installed);
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), sub.string());
  EXPECT_EQ(entryMode(sub), 0700u);
  std::vector<fs::path> inShared;
  for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
    inShared.push_back(entry.path());
  }
  EXPECT_EQ(inShared, std::vector<fs::path>{sub});
}

INSTANTIATE_TEST_SUITE_P(
    TaskTempFolder, ChosenFolderTest,
    ::testing::Values(
        ChosenCase{"Shared", 01777, false, ""},
        ChosenCase{"SubfolderTakenFirst", 01777, true, "@ is a link or not a folder: pick a folder only you can change"},
        ChosenCase{"WritableWithoutTheStickyBit", 0777, false,
                   "Others can rename files in @: pick a folder only you can change"},
        ChosenCase{"WritableWithoutTheStickyBitSubfolderSwapped", 0777, true,
                   "Others can rename files in @: pick a folder only you can change"},
        ChosenCase{"GroupWritable", 0770, false, "Others can rename files in @: pick a folder only you can change"}),
    [](const ::testing::TestParamInfo<ChosenCase>& param) { return std::string(param.param.id); });

// Another user made the default folder's name first in the system's temporary folder: the
// default lies in the user's cache folder, so the download completes, and nothing is written in
// their folder.
TEST_F(TaskTempFolderTest, ANameAnotherUserTookFirstInTheSystemsFolderStopsNoDownload) {
  const fs::path taken = makeShared("tmp") / privateName();
  fs::create_directory(taken);
  ASSERT_EQ(chmod(taken.c_str(), 0777), 0);
  ASSERT_EQ(chown(taken.c_str(), kOtherUser, kOtherUser), 0);
  start(kShipped, "/files/", fyrne::Path());
  EXPECT_EQ(runner().run(actions::GetTempPathProblem{}), "");
  const std::optional<fs::path> installed = download(m_entity);
  ASSERT_TRUE(installed);
  expectShippedReadMe(*installed);
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), ownTemp().string());
  EXPECT_TRUE(fs::is_empty(taken)) << "nothing is written in their folder";
}

// Where the archives of a folder no other user can reach, or write, go.
struct OwnCase {
  const char* id;
  bool privateGroup;  // the group of the test's folders is the user's alone
  bool byDefault;     // the settings name no folder: the default in the cache folder, below "home" (0775)
};

void PrintTo(const OwnCase& c, std::ostream* out) { *out << c.id; }

class OwnFolderTest : public TaskTempFolderTest, public ::testing::WithParamInterface<OwnCase> {};

// A folder of mode 0777 below a folder of the user's that no one else may enter, and a
// group-writable folder of the user's private group, are the user's own: the archives go there
// as they are. A home folder that the private group may write holds the cache folder that the
// default uses, so the default stays out of the system's temporary folder; a home folder whose
// group has another member does not.
TEST_P(OwnFolderTest, HoldsTheArchivesAsItIs) {
  const OwnCase& c = GetParam();
  m_sharedGroup.set(c.privateGroup);
  const fs::path closed = m_folder.native("closed");
  const fs::path picked = c.privateGroup ? m_folder.native("picked") : closed / "picked";
  const fs::path home = m_folder.native("home");
  fs::create_directories(closed);
  fs::create_directories(c.byDefault ? home : picked);
  ASSERT_EQ(chmod(closed.c_str(), 0700), 0);
  ASSERT_EQ(chmod((c.byDefault ? home : picked).c_str(), c.byDefault ? 0775 : (c.privateGroup ? 0770 : 0777)), 0);
  start(kShipped, "/files/", c.byDefault ? fyrne::Path() : fyrne::Path(picked.string()));
  m_environment.set("XDG_CACHE_HOME", (home / ".cache").string());
  const fs::path expected = !c.byDefault       ? picked
                            : c.privateGroup ? home / ".cache" / privateName()
                                             : m_folder.native("tmp") / privateName();
  EXPECT_EQ(runner().run(actions::GetTempPathProblem{}), "");
  const std::optional<fs::path> installed = download(m_entity);
  ASSERT_TRUE(installed);
  expectShippedReadMe(*installed);
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), expected.string());
  if (!c.byDefault) {
    EXPECT_TRUE(fs::is_empty(picked)) << "no private folder in it; the archive is removed after the task";
  }
  if (c.byDefault && c.privateGroup) {
    EXPECT_FALSE(fs::exists(m_folder.native("tmp") / privateName())) << "nothing in the system's temporary folder";
  }
}

INSTANTIATE_TEST_SUITE_P(TaskTempFolder, OwnFolderTest,
                         ::testing::Values(OwnCase{"WritableBelowAFolderOnlyTheUserEnters", false, false},
                                           OwnCase{"GroupWritableByThePrivateGroup", true, false},
                                           OwnCase{"TheCacheBelowAHomeOfThePrivateGroup", true, true},
                                           OwnCase{"TheCacheBelowAHomeOfASharedGroup", false, true}),
                         [](const ::testing::TestParamInfo<OwnCase>& param) { return std::string(param.param.id); });

// The user's own temporary folder was removed while the download was paused (a cleaner of the
// cache folder, or the user): the resume makes it again, mode 0700, and the download starts
// over there.
TEST_F(TaskTempFolderTest, TheOwnFolderRemovedIsMadeAgainByTheRetry) {
  start({{"Read Me.txt", "as shipped"}, {"loop.wav", incompressible(6 * 1024 * 1024, 6)}}, "/slow/", fyrne::Path());
  ASSERT_TRUE(createTask());
  const fs::path archive = ownTemp() / archiveName();
  ASSERT_TRUE(host().tickUntil([&] { return fs::exists(archive) && fs::file_size(archive) > 512 * 1024; }));
  ASSERT_TRUE(runner().run(fyrne::Any(actions::PauseProductTask{}), m_entity));
  ASSERT_TRUE(host().tickUntil([&] {
    return m_log.mentions("app.tasks", "canceled") && runner().queueSize("download") == 0;
  }));
  fs::remove_all(ownTemp());

  ASSERT_TRUE(runner().run(fyrne::Any(actions::StartProductTask{}), m_entity));
  ASSERT_NO_FATAL_FAILURE(waitForTheEnd());
  const fs::path product(std::string(component<model::LocalProductVariant>(m_entity)->installPath.text()));
  EXPECT_EQ(readText(product / "loop.wav"), m_files.at("loop.wav"));
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), ownTemp().string());
  EXPECT_EQ(entryMode(ownTemp()), 0700u);
  const std::vector<std::string> requests = waitForArchiveRequests(2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], "200 -") << "the partial archive went with the folder";
}

// The picked temporary folder is a link to "shared/hop/final", where "shared" is a folder in
// which others can rename entries and "hop" a link to a folder of the user's: refused, as
// another user could swap "hop" after the check. Swapped for a link into their folder, it is
// refused still, and nothing of theirs is written or removed.
TEST_F(TaskTempFolderTest, APickedLinkBehindALinkIsRefusedBeforeAndAfterTheSwap) {
  const fs::path shared = m_folder.native("shared");
  const fs::path own = m_folder.native("own");
  fs::create_directories(shared);
  fs::create_directories(own / "final");
  fs::permissions(shared, fs::perms::all);
  fs::create_directory_symlink(own, shared / "hop");
  fs::create_directory_symlink(shared / "hop" / "final", m_folder.native("pick"));
  start(kShipped, "/files/", m_folder.path("pick"));
  const std::string reason = "Others can rename files in " + shared.string() + ": pick a folder only you can change";
  const fs::path theirs = m_folder.native("theirs");
  const bool swap = geteuid() == 0;
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "after the swap" : "before the swap");
    if (swapped && !swap) {
      break;
    }
    if (swapped) {
      fs::create_directories(theirs / "final");
      fs::permissions(theirs / "final", fs::perms::all);
      std::ofstream(theirs / "final" / archiveName()) << "theirs";
      ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
      fs::remove(shared / "hop");
      fs::create_directory_symlink(theirs, shared / "hop");
    }
    expectRefused(reason);
  }
  EXPECT_TRUE(fs::is_empty(own / "final")) << "nothing is made behind the link";
  if (swap) {
    EXPECT_EQ(entriesOf(theirs / "final"), (std::map<std::string, std::string>{{archiveName(), "theirs"}}));
  }
  EXPECT_TRUE(archiveRequests().empty());
}

// How a task that an earlier version planned names a temporary folder that is now refused.
struct EarlierCase {
  const char* id;
  bool behindALink;  // "pick", a link to "shared/hop/<name>", "hop" a link to a folder of the user's
};

void PrintTo(const EarlierCase& c, std::ostream* out) { *out << c.id; }

class EarlierTaskTest : public TaskTempFolderTest, public ::testing::WithParamInterface<EarlierCase> {};

// A task that an earlier version planned in a folder in which others can rename entries, or
// behind a link that lies in one, stops before its download: the error says why, and names the
// folder. The retry goes on in the temporary folder the settings name now (the user's own), and
// the refused folder, with the partial archive in it, stays as it was.
TEST_P(EarlierTaskTest, SaysWhyAndTheRetryGoesOnInTheSettingsFolder) {
  const EarlierCase& c = GetParam();
  start(kShipped, "/files/", fyrne::Path());
  const fs::path shared = m_folder.native("shared");
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  fs::path planned = shared / privateName();
  fs::path stored = planned;
  if (c.behindALink) {
    const fs::path own = m_folder.native("own");
    fs::create_directories(own / privateName());
    fs::create_directory_symlink(own, shared / "hop");
    planned = own / privateName();
    stored = m_folder.native("pick");
    fs::create_directory_symlink(shared / "hop" / privateName(), stored);
  } else {
    fs::create_directories(planned);
  }
  ASSERT_EQ(chmod(planned.c_str(), 0700), 0);
  std::ofstream(planned / archiveName(), std::ios::binary) << readText(m_nginx.servedFile("v1.zip")).substr(0, 700);
  const std::map<std::string, std::string> before = entriesOf(planned);

  ASSERT_TRUE(createTask());
  // As the earlier version planned it.
  ASSERT_TRUE(storage().patch<model::ProductTask>(m_entity, [&](model::ProductTask& task) {
    task.tempPath = fyrne::Path(stored.string());
  }));
  ASSERT_TRUE(storage().patch<model::ProductInstallData>(m_entity, [&](model::ProductInstallData& plan) {
    plan.tempPath = fyrne::Path(stored.string());
  }));
  ASSERT_TRUE(host().tickUntil([&] { return has<model::ProductTaskError>(m_entity); }));
  const model::ProductTaskError error = *component<model::ProductTaskError>(m_entity);
  ASSERT_EQ(error.issues.size(), 1u) << model::formatProductTaskError(error);
  EXPECT_EQ(error.issues[0], ProductTaskIssue::kInvalidTempPath);
  EXPECT_EQ(error.relatedPath.text(), stored.string());
  EXPECT_EQ(error.requestErrorDetails.value_or(""),
            "Others can rename files in " + shared.string() + ": pick a folder only you can change");
  EXPECT_TRUE(archiveRequests().empty());

  ASSERT_TRUE(runner().run(fyrne::Any(actions::StartProductTask{}), m_entity));
  ASSERT_NO_FATAL_FAILURE(waitForTheEnd());
  expectShippedReadMe(fs::path(std::string(component<model::LocalProductVariant>(m_entity)->installPath.text())));
  EXPECT_EQ(component<model::ProductTask>(m_entity)->tempPath.text(), ownTemp().string());
  EXPECT_EQ(component<model::ProductInstallData>(m_entity)->tempPath.text(), ownTemp().string());
  EXPECT_EQ(entriesOf(planned), before) << "the refused folder is neither read, written nor cleared";
  const std::vector<std::string> requests = waitForArchiveRequests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "200 -") << "nothing of the refused folder's archive is resumed";
}

INSTANTIATE_TEST_SUITE_P(TaskTempFolder, EarlierTaskTest,
                         ::testing::Values(EarlierCase{"InAFolderOthersCanRenameIn", false},
                                           EarlierCase{"BehindALinkBehindALink", true}),
                         [](const ::testing::TestParamInfo<EarlierCase>& param) { return std::string(param.param.id); });

}  // namespace
}  // namespace qeth::app::testing
