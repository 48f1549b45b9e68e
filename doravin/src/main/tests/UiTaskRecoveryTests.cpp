// What a failed, interrupted or changed download or update leaves the user: an update that fails
// part-way (a full disk, a damaged archive) or is killed keeps the installed version, byte for
// byte, until it completes, and a cancel gives it back; a package that changed on the server
// between a pause and the resume is downloaded anew; a damaged download is downloaded again by
// one retry; a restart keeps the choices the task was made with.
#include <gtest/gtest.h>
#include <signal.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/tasks/CancelProductTask.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramRun.h"
#include "support/TasksEndToEndTest.h"
#include "support/TimeScale.h"

namespace qeth::program::testing {
namespace {

namespace fs = std::filesystem;
namespace Events = app::gui::DoravinEvents;
using app::testing::TreeContent;

constexpr const char* kReplacedFiles = ".replaced-files";

// `size` bytes that zip cannot shrink, the same for the same seed.
std::string noise(std::size_t size, unsigned seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random() & 0xFFU);
  }
  return bytes;
}

class UiTaskRecoveryTest : public TasksEndToEndTest {
protected:
  // The file names that both versions have, with other bytes in each.
  void shareFileNames(std::map<std::string, std::string> secondOnly) {
    m_firstVersionFiles = {{"Read Me.txt", "Tape Organ 1.0.0"}, {"Sounds/one.wav", "RIFF first take"}};
    m_secondVersionFiles = {{"Read Me.txt", "Tape Organ 2.0.0, the new notes"}, {"Sounds/one.wav", "RIFF final take, longer"}};
    m_secondVersionFiles.merge(secondOnly);
  }

  // Installs version 1.0.0 of the product, offers 2.0.0 and confirms the update dialog with its
  // choice for updates, "Overwrite existing files". The install folder.
  fs::path installThenUpdate(long long id) {
    const fyrne::EntityId entity = product(id);
    changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = false; });
    request(id, Events::DownloadProductEvent{});
    EXPECT_TRUE(driver().waitUntil("version 1.0.0 installed", [&] { return has<app::model::ProductInstalledTag>(entity); },
                                   std::chrono::seconds(60)));
    const fs::path folder = installPathOf(entity);
    EXPECT_EQ(folderContent(folder), unzipped("product.zip"));
    m_installedVersion[id] = driver().component<app::model::LocalProductVariant>(entity).value_or(app::model::LocalProductVariant{}).versionStr;
    EXPECT_NO_FATAL_FAILURE(showCard(id));
    m_installedCard[id] = cardFacts(id);
    offerSecondVersion(id);
    changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
    request(id, Events::UpdateProductEvent{});
    EXPECT_TRUE(waitForElement("downloadDialog"));
    const fyrne::gui::Element dialog = driver().byId("downloadDialog");
    EXPECT_EQ(textsOf(inside(dialog, "existingFilesChoice")), "Overwrite existing files");
    driver().click(inside(dialog, "popupConfirm"));
    EXPECT_TRUE(waitForGone("downloadDialog"));
    EXPECT_TRUE(driver().waitUntil("the update's task", [&] { return task(id).has_value(); }));
    return folder;
  }

  // The files and folders below `folder` with their contents.
  static TreeContent folderContent(const fs::path& folder) { return app::testing::contentOf(app::testing::treeOf(folder)); }
  // What unzip makes of the served archive.
  TreeContent unzipped(const std::string& archive) {
    return app::testing::unzippedContent(m_nginx.servedFile(archive), m_folders.root() / ("unzipped-" + archive));
  }

  // The card shows the version installed before the update, and the update while the catalog
  // offers it (a restart's catalog sync offers only what the service lists).
  void expectCardOfTheInstalledVersion(long long id, bool updateOffered) {
    ASSERT_NO_FATAL_FAILURE(showCard(id));
    const fyrne::gui::Element card = driver().byId(cardId(id));
    const std::string& installed = m_installedVersion[id];
    const std::string version = updateOffered ? installed + " → 2.0.0" : installed;
    const std::string state = updateOffered ? "Update available" : "Installed";
    EXPECT_TRUE(driver().waitUntil("the card of the installed version", [&] {
      return ProgramDriver::text(inside(card, "productVersion")) == version &&
             ProgramDriver::text(inside(card, "productState")) == state;
    })) << ProgramDriver::text(inside(card, "productVersion")) << " / " << ProgramDriver::text(inside(card, "productState"));
    EXPECT_EQ(cardFacts(id), m_installedCard[id]) << "the size and date of the installed version";
    const auto local = driver().component<app::model::LocalProductVariant>(product(id));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->versionStr, installed);
    EXPECT_TRUE(local->isComplete);
  }

  // While the update runs, the card shows the version installed and the update still offered, as
  // its state line and the tags have it, beside the task's phase.
  void expectCardDuringTheUpdate(long long id) {
    ASSERT_NO_FATAL_FAILURE(showCard(id));
    const fyrne::gui::Element card = driver().byId(cardId(id));
    const std::string version = m_installedVersion[id] + " → 2.0.0";
    EXPECT_TRUE(driver().waitUntil("the card during the update", [&] {
      return ProgramDriver::text(inside(card, "productVersion")) == version &&
             ProgramDriver::text(inside(card, "productState")) == "Update available";
    })) << ProgramDriver::text(inside(card, "productVersion")) << " / " << ProgramDriver::text(inside(card, "productState"));
  }

  // The task failed and its rollback ended: it waits in Error in its process stage.
  bool rolledBack(long long id) {
    const auto current = task(id);
    return current && current->phase == app::ProductTaskPhase::kError && current->stage == app::ProductTaskStage::kProcess;
  }

  // The version each product had before its update, and its card's size and date then.
  std::map<long long, std::string> m_installedVersion;
  std::map<long long, std::string> m_installedCard;

  std::string cardFacts(long long id) {
    const fyrne::gui::Element card = driver().byId(cardId(id));
    return ProgramDriver::text(inside(card, "productSize")) + " / " + ProgramDriver::text(inside(card, "productDate"));
  }

  // Cancels the task in its row and waits until its clean-up has ended.
  void cancelInTheRow(long long id) {
    clickRowButton(id, "cancel");
    ASSERT_TRUE(driver().waitUntil("the task cleaned up", [&] { return !task(id).has_value(); }, std::chrono::seconds(60)));
  }

  // The descriptor answers of the second version's package, in the order the program asks: each
  // a fast one, or (held) one that waits until the test releases "never".
  void answerSecondPackage(CloudScenario& scenario, const std::vector<bool>& held) {
    nlohmann::json answers = nlohmann::json::array();
    for (const bool hold : held) {
      nlohmann::json answer = CloudScenario::answer(
          {{"url", m_nginx.url("/files/second.zip")},
           {"size", static_cast<long long>(fs::file_size(m_nginx.servedFile("second.zip")))},
           {"checksum", "not checked"}})[0];
      if (hold) {
        answer["waitFor"] = "never";
      }
      answers.push_back(answer);
    }
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kSecondPackageId) + "/download")] = answers;
  }

  // Ends the program as closing its window does, and waits for its end.
  void closeTheWindow() {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&quit));
    ASSERT_TRUE(driver().waitUntil("the loop ended", [&] { return driver().endResult().has_value(); }));
    driver().stop();
  }

  // The program's environment as the driver gives it, for the program in a process of its own.
  std::map<std::string, std::string> programEnvironment() {
    std::map<std::string, std::string> environment = m_folders.environment();
    environment["SSL_CERT_FILE"] = servers().caBundle().string();
    environment["PATH"] = opener().binFolder().string() + ":" + environment["PATH"];
    return environment;
  }

  // Runs the program in a process of its own, which resumes the task, and kills it with SIGKILL
  // the moment `replaced` holds the new version's bytes: its extraction is then under way.
  void killDuringTheExtraction(const fs::path& replaced, const std::string& newBytes) {
    ProgramRun run({QETH_DORAVIN_EXECUTABLE}, programEnvironment());
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(90));
    bool seen = false;
    for (int turn = 0; !seen && std::chrono::steady_clock::now() < deadline; ++turn) {
      seen = readText(replaced) == newBytes;
      if (!seen && turn % 64 == 0) {
        (void)run.output();  // the pipe must not fill
      }
      if (!seen) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    ASSERT_EQ(::kill(run.pid(), SIGKILL), 0);
    EXPECT_EQ(run.waitForExit(), std::nullopt);
    ASSERT_TRUE(seen) << "the program never replaced " << replaced << "; its output:\n" << run.output();
  }

  // Runs the program in a process of its own, which resumes the task, and kills it with SIGKILL
  // right before its `count`-th removal of `path` or of anything below it.
  void killAtRemoval(const fs::path& path, int count) {
    std::map<std::string, std::string> environment = programEnvironment();
    environment["LD_PRELOAD"] = QETH_REMOVAL_STOP_LIBRARY;
    environment["QETH_STOP_AT_REMOVAL"] = path.string();
    environment["QETH_STOP_AT_COUNT"] = std::to_string(count);
    // An instrumented build's runtime need not come first for the preloaded library.
    std::string& sanitizer = environment["ASAN_OPTIONS"];
    sanitizer += (sanitizer.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    ProgramRun run({QETH_DORAVIN_EXECUTABLE}, environment);
    ASSERT_TRUE(run.waitForStop(std::chrono::seconds(90)))
        << "the program never came to removal " << count << " of " << path << "; its output:\n" << run.output();
    ASSERT_EQ(::kill(run.pid(), SIGKILL), 0);
    EXPECT_EQ(run.waitForExit(), std::nullopt);
  }

  // How often nginx sent the second version's package.
  std::size_t secondVersionDownloads() const {
    std::size_t count = 0;
    for (const std::string& line : m_nginx.accessLog()) {
      count += line.find("/files/second.zip") != std::string::npos ? 1 : 0;
    }
    return count;
  }
};

// An update from 1.0.0 to 2.0.0, whose files share their names, fails part-way: the disk fills
// after the task's space check (another program wrote to it), or an entry of the new archive
// arrived damaged. Its row says why and offers Retry and Cancel; the failure has given back 1.0.0
// byte for byte already, and the card shows it; the cancel changes nothing more.
TEST_F(UiTaskRecoveryTest, AnUpdateThatFailsPartWayAndIsCancelledLeavesTheInstalledVersion) {
  // 6 MB that compress to almost nothing: the archive downloads under the file-size limit, while
  // the file cannot be written.
  shareFileNames({{"Sounds/d.bin", std::string(6 * 1000 * 1000, '\0')}});
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  struct Case {
    const char* trace;
    long long id;
    bool damaged;
    std::string error;
  };
  const Case cases[] = {
      {"the disk filled", 503, false, "The file cannot be written: "},
      {"a damaged entry", 504, true, "The package arrived damaged and will be downloaded again"},
  };
  const TreeContent installedVersion = unzipped("product.zip");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    if (c.damaged) {
      app::testing::damageArchive(m_nginx.servedFile("second.zip"), "Sounds/d.bin");
    }
    std::optional<fyrne::vfs::test::FileSizeLimit> fullDisk;
    fs::path folder;
    {
      if (!c.damaged) {
        fullDisk.emplace(1024 * 1024);
      }
      folder = installThenUpdate(c.id);
      ASSERT_FALSE(folder.empty());
      ASSERT_TRUE(waitForLabel(c.id, "Error", std::chrono::seconds(60)));
      fullDisk.reset();
    }
    const std::string error = rowText(c.id, "taskError");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    if (!c.damaged) {
      EXPECT_NE(error.find((folder / "Sounds" / "d.bin").string()), std::string::npos) << error;
    }
    EXPECT_EQ(rowButtons(c.id), (std::vector<std::string>{"retry", "cancel"}));
    ASSERT_TRUE(driver().waitUntil("the failure rolled back", [&] { return rolledBack(c.id); }, std::chrono::seconds(60)));
    EXPECT_EQ(folderContent(folder), installedVersion) << "right after the failure: 1.0.0 as its archive holds it";
    ASSERT_NO_FATAL_FAILURE(expectCardOfTheInstalledVersion(c.id, true));
    EXPECT_NE(rowText(c.id, "taskError").find(c.error), std::string::npos) << "the cause stays";
    driver().screenshot(c.damaged ? "damaged-update" : "full-disk-update");
    if (c.damaged) {
      // At the screen's corner: a window partly off the screen cannot be read for the screenshot.
      SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
      SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
      ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] { return ProgramDriver::rect(driver().root()).wh.x == 1920.0f; }));
      driver().frames(2);
      driver().screenshot("damaged-update-1920x1080");
    }

    ASSERT_NO_FATAL_FAILURE(cancelInTheRow(c.id));
    EXPECT_EQ(folderContent(folder), installedVersion) << "1.0.0 as its archive holds it, and nothing else";
    ASSERT_NO_FATAL_FAILURE(expectCardOfTheInstalledVersion(c.id, true));
    driver().screenshot(c.damaged ? "damaged-update-cancelled" : "full-disk-update-cancelled");
  }
}

// The update is killed (SIGKILL) while its extraction replaces files that both versions have. The
// next start resumes it; a cancel then gives back 1.0.0 byte for byte; killed and resumed once
// more, it completes with exactly 2.0.0's bytes.
TEST_F(UiTaskRecoveryTest, AnUpdateKilledDuringItsExtractionIsResumedAndACancelStillGivesBackTheInstalledVersion) {
  constexpr long long id = 503;
  // The last entry is large, so that the extraction lasts after the shared files are replaced.
  shareFileNames({{"Sounds/zz.bin", std::string(48 * 1000 * 1000, '\0')}});
  // The program asks for the update's package once per start: the first start (here) and the
  // one after the kill wait, so that the task stays where it is; the killed programs get it.
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable(std::nullopt, [&](CloudScenario& scenario) {
    answerSecondPackage(scenario, {true, false, true, true, false, false});
  }));
  const TreeContent installedVersion = unzipped("product.zip");
  const std::string newNotes = m_secondVersionFiles.at("Read Me.txt");
  fs::path folder;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled after the restart" : "completed after the restart");
    if (cancel) {
      folder = installThenUpdate(id);
    } else {
      ASSERT_NO_FATAL_FAILURE(offerSecondVersion(id));
      request(id, Events::UpdateProductEvent{});
      ASSERT_TRUE(waitForElement("downloadDialog"));
      driver().click(inside(driver().byId("downloadDialog"), "popupConfirm"));
      ASSERT_TRUE(waitForGone("downloadDialog"));
    }
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(waitForLabel(id, "Downloading"));
    if (cancel) {
      ASSERT_NO_FATAL_FAILURE(expectCardDuringTheUpdate(id));
      driver().screenshot("update-running");
    }
    ASSERT_NO_FATAL_FAILURE(closeTheWindow());

    ASSERT_NO_FATAL_FAILURE(killDuringTheExtraction(folder / "Read Me.txt", newNotes));
    EXPECT_FALSE(fs::exists(folder / "Sounds" / "zz.bin")) << "killed before the extraction ended";
    EXPECT_EQ(readText(folder / kReplacedFiles / "kept" / "Read Me.txt"), m_firstVersionFiles.at("Read Me.txt"));

    ASSERT_TRUE(driver().start());
    ASSERT_TRUE(waitForSyncedMainView());
    ASSERT_TRUE(driver().waitUntil("the task's row", [&] { return row(id).isValid(); }));
    if (cancel) {
      ASSERT_NO_FATAL_FAILURE(cancelInTheRow(id));
      EXPECT_EQ(folderContent(folder), installedVersion) << "1.0.0 as its archive holds it, and nothing else";
      ASSERT_NO_FATAL_FAILURE(expectCardOfTheInstalledVersion(id, false));
      driver().screenshot("killed-update-cancelled");
    } else {
      ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
      EXPECT_EQ(folderContent(folder), unzipped("second.zip")) << "2.0.0 as its archive holds it, and nothing else";
      driver().screenshot("killed-update-completed");
    }
  }
}

// 1.0.0 holds 1,200 files in "Old" that 2.0.0 no longer has. The update to 2.0.0 is killed
// (SIGKILL) in the cleanup that follows its extraction: at its first removal of 1.0.0's files,
// among them, once the folders are gone (before the protocols), and between its records (the
// protocols gone, ".replaced-files" not yet). Started again, left alone or with Cancel pressed at
// once, the task ends with the folder exactly as the record says, 2.0.0, the card saying so, and
// the finished update is not downloaded again.
TEST_F(UiTaskRecoveryTest, AnUpdateKilledDuringItsCleanupStandsAfterTheRestart) {
  constexpr int kOldFiles = 1200;
  shareFileNames({{"Sounds/New/two.wav", "only in 2.0.0"}});
  for (int i = 0; i < kOldFiles; ++i) {
    m_firstVersionFiles["Old/d" + std::to_string(i % 30) + "/f" + std::to_string(i) + ".wav"] = "take " + std::to_string(i);
  }
  // The update's package waits until the test lets it go, so that the update stays where the
  // dialog left it until the program in a process of its own resumes it.
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable(std::nullopt, [&](CloudScenario& scenario) {
    nlohmann::json answer = CloudScenario::answer(
        {{"url", m_nginx.url("/files/second.zip")},
         {"size", static_cast<long long>(fs::file_size(m_nginx.servedFile("second.zip")))},
         {"checksum", "not checked"}});
    answer[0]["waitFor"] = "update";
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kSecondPackageId) + "/download")] = answer;
  }));
  const TreeContent versions[] = {unzipped("product.zip"), unzipped("second.zip")};
  const fs::path protocols = m_folders.data() / "Brenthaval" / "Doravin" / "protocol";
  enum class At { kOldVersionsFiles, kOldVersionsProtocol, kReplacedFilesFolder };
  struct Case {
    const char* trace;
    long long id;
    At at;
    int count;  // the removal below the place that the kill comes before
    bool cancel;
  };
  const Case cases[] = {
      {"at the first removal of 1.0.0's files", 501, At::kOldVersionsFiles, 1, false},
      {"among the removals of 1.0.0's files", 503, At::kOldVersionsFiles, 270, false},
      {"among them, Cancel pressed after the restart", 504, At::kOldVersionsFiles, 270, true},
      {"after the folders, before the protocols", 508, At::kOldVersionsProtocol, 1, false},
      {"between the records", 510, At::kReplacedFilesFolder, 1, false},
      {"between the records, Cancel pressed after the restart", 511, At::kReplacedFilesFolder, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    servers().api().withdraw("update");
    const fs::path folder = installThenUpdate(c.id);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(waitForLabel(c.id, "Downloading"));
    ASSERT_NO_FATAL_FAILURE(closeTheWindow());
    const fs::path oldProtocol = protocols / (std::to_string(c.id) + "_" + std::to_string(c.id + 7000) + ".protocol");
    ASSERT_TRUE(fs::exists(oldProtocol));
    const std::size_t downloads = secondVersionDownloads();

    servers().api().release("update");
    const fs::path place = c.at == At::kOldVersionsFiles      ? folder / "Old"
                           : c.at == At::kOldVersionsProtocol ? oldProtocol
                                                              : folder / kReplacedFiles;
    ASSERT_NO_FATAL_FAILURE(killAtRemoval(place, c.count));
    EXPECT_EQ(secondVersionDownloads(), downloads + 1);
    int oldFiles = 0;
    for (const auto& [name, node] : folderContent(folder)) {
      oldFiles += name.starts_with("Old/") && !node.first ? 1 : 0;
    }
    switch (c.at) {
      case At::kOldVersionsFiles:
        EXPECT_EQ(oldFiles, kOldFiles - (c.count - 1)) << "killed right before removal " << c.count;
        break;
      case At::kOldVersionsProtocol:
        EXPECT_FALSE(fs::exists(folder / "Old")) << "killed once the folders were gone";
        EXPECT_TRUE(fs::exists(oldProtocol));
        break;
      case At::kReplacedFilesFolder:
        EXPECT_FALSE(fs::exists(oldProtocol)) << "killed once the protocols were gone";
        EXPECT_EQ(readText(folder / kReplacedFiles / "kept" / "Read Me.txt"), m_firstVersionFiles.at("Read Me.txt"));
        break;
    }

    ASSERT_TRUE(driver().start());
    ASSERT_TRUE(driver().waitUntil("the task's row", [&] { return row(c.id).isValid(); }));
    // The product as the user data holds it, before the catalog's sync.
    const std::optional<fyrne::EntityId> entity = childWhere<app::model::LocalProductVariant>(
        driver().dataRoot(), [&](const app::model::LocalProductVariant& local) { return local.variantId == c.id; });
    ASSERT_TRUE(entity);
    if (c.cancel) {
      if (rowPart(c.id, "cancel").isValid()) {
        driver().click(rowPart(c.id, "cancel"));
      } else {
        // A task finishing its cleanup offers no Cancel; the request its button makes changes
        // nothing either.
        EXPECT_EQ(rowText(c.id, "taskLabel"), "Finishing");
        ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::CancelProductTask{}), *entity));
      }
    }
    ASSERT_TRUE(driver().waitUntil("the task ended", [&] {
      const auto current = driver().component<app::model::ProductTask>(*entity);
      return !current || current->phase == app::ProductTaskPhase::kComplete;
    }, std::chrono::seconds(60)));
    ASSERT_TRUE(waitForSyncedMainView());
    const auto local = driver().component<app::model::LocalProductVariant>(*entity);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isComplete);
    EXPECT_EQ(local->versionStr, "2.0.0");
    EXPECT_EQ(folderContent(folder), versions[local->versionStr == "2.0.0" ? 1 : 0])
        << "exactly the version the record names, " << local->versionStr;
    ASSERT_NO_FATAL_FAILURE(showCard(c.id));
    const fyrne::gui::Element card = driver().byId(cardId(c.id));
    EXPECT_TRUE(driver().waitUntil("the card of the version installed", [&] {
      return ProgramDriver::text(inside(card, "productVersion")) == local->versionStr &&
             ProgramDriver::text(inside(card, "productState")) == "Installed";
    })) << ProgramDriver::text(inside(card, "productVersion")) << " / " << ProgramDriver::text(inside(card, "productState"));
    EXPECT_EQ(secondVersionDownloads(), downloads + 1) << "the finished update was downloaded again";
    driver().screenshot(std::string("killed-cleanup-") + std::to_string(c.id));
  }
}

// The package changed on the server while the download was paused: the same size with other
// bytes, or (the service describing it anew) another size. The resume asks for the rest only if
// the package is still the one the file began with (If-Range); the server sends the whole new
// package, and the product holds its bytes.
TEST_F(UiTaskRecoveryTest, APackageThatChangedWhileTheDownloadWasPausedIsDownloadedAnew) {
  const auto files = [](unsigned seed, std::size_t size) {
    return std::map<std::string, std::string>{{"Read Me.txt", "version " + std::to_string(seed)},
                                              {"Samples/noise.bin", noise(size, seed)}};
  };
  // About five seconds at the throttled location: time to pause it.
  constexpr std::size_t kSize = 10 * 1000 * 1000;
  constexpr long long kSameSize = 503;
  constexpr long long kNewSize = 504;
  m_ownPackages[kSameSize] = {"same-size.zip", files(1, kSize)};
  m_ownPackages[kNewSize] = {"new-size.zip", files(2, kSize)};
  // The archives the server has once the downloads are paused.
  const fs::path sameSize = m_folders.root() / "later" / "same-size.zip";
  const fs::path newSize = m_folders.root() / "later" / "new-size.zip";
  fs::create_directories(sameSize.parent_path());
  app::testing::zipFiles(m_folders.root() / "later-src", sameSize, files(3, kSize), std::nullopt);
  app::testing::zipFiles(m_folders.root() / "later-src", newSize, files(4, kSize + 300 * 1000), std::nullopt);
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable(std::nullopt, [&](CloudScenario& scenario) {
    serveSlowly(scenario, kSameSize + 7000, "same-size.zip");
    // The service describes the package with its new size once it changed.
    const auto descriptor = [&](long long size) {
      return CloudScenario::answer(
          {{"url", m_nginx.url("/slow/new-size.zip")}, {"size", size}, {"checksum", "not checked"}})[0];
    };
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(kNewSize + 7000) + "/download")] =
        nlohmann::json::array({descriptor(static_cast<long long>(fs::file_size(m_nginx.servedFile("new-size.zip")))),
                               descriptor(static_cast<long long>(fs::file_size(newSize)))});
  }));
  ASSERT_EQ(fs::file_size(sameSize), fs::file_size(m_nginx.servedFile("same-size.zip")));

  for (const auto& [id, later] : {std::pair{kSameSize, sameSize}, std::pair{kNewSize, newSize}}) {
    SCOPED_TRACE(later.filename().string());
    const std::string name = later.filename().string();
    request(id, Events::DownloadProductEvent{});
    ASSERT_TRUE(driver().waitUntil("a megabyte downloaded", [&] {
      const auto current = task(id);
      return current && current->downloadedSize.value > 1000 * 1000;
    }));
    clickRowButton(id, "pause");
    ASSERT_TRUE(waitForLabel(id, "Paused"));
    ASSERT_TRUE(waitForNoDownload());
    const auto partial = fs::file_size(partialArchive(id));
    // Another time stamp, as a server's new file has; nginx's validator tells it by that.
    fs::copy_file(later, m_nginx.servedFile(name), fs::copy_options::overwrite_existing);
    fs::last_write_time(m_nginx.servedFile(name), fs::last_write_time(m_nginx.servedFile(name)) + std::chrono::seconds(10));

    clickRowButton(id, "resume");
    ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
    const fs::path folder = installPathOf(product(id));
    EXPECT_EQ(folderContent(folder), unzipped(name));
    std::string resumed;
    for (const std::string& line : m_nginx.accessLog()) {
      if (line.find("/slow/" + name) != std::string::npos) {
        resumed = line;
      }
    }
    // "... 200 <bytes> "<authorization>" "<the validator>" "bytes=<partial>-""
    EXPECT_NE(resumed.find(" 200 "), std::string::npos) << resumed;
    EXPECT_NE(resumed.find("\" \"bytes=" + std::to_string(partial) + "-\""), std::string::npos) << resumed;
    EXPECT_EQ(resumed.find("\"-\" \"bytes="), std::string::npos) << "the resume sent its validator: " << resumed;
  }
  driver().screenshot("changed-packages-complete");
}

// A download whose archive arrived damaged: the row says so and offers Retry, which downloads the
// package again from its first byte and installs it.
TEST_F(UiTaskRecoveryTest, ADamagedDownloadIsDownloadedAgainByOneRetryAndInstalled) {
  constexpr long long id = 505;
  m_ownPackages[id] = {"damaged.zip", {{"Read Me.txt", "the bass"}, {"Samples/noise.bin", noise(300 * 1000, 9)}}};
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const fs::path served = m_nginx.servedFile("damaged.zip");
  const std::string intact = readText(served);
  app::testing::damageArchive(served, "Samples/noise.bin");

  request(id, Events::DownloadProductEvent{});
  ASSERT_TRUE(waitForLabel(id, "Error", std::chrono::seconds(60)));
  EXPECT_EQ(rowText(id, "taskError"), "The package arrived damaged and will be downloaded again");
  EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"retry", "cancel"}));
  driver().screenshot("damaged-download");
  // At the screen's corner: a window partly off the screen cannot be read for the screenshot.
  SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
  SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
  ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] { return ProgramDriver::rect(driver().root()).wh.x == 1920.0f; }));
  driver().frames(2);
  driver().screenshot("damaged-download-1920x1080");

  std::ofstream(served, std::ios::binary | std::ios::trunc) << intact;
  const auto requestsOf = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : m_nginx.accessLog()) {
      if (line.find("/files/damaged.zip") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  };
  const std::size_t before = requestsOf().size();
  clickRowButton(id, "retry");
  ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
  const std::vector<std::string> requests = requestsOf();
  ASSERT_EQ(requests.size(), before + 1) << ::testing::PrintToString(requests);
  EXPECT_NE(requests.back().find(" 200 "), std::string::npos) << requests.back();
  EXPECT_TRUE(requests.back().ends_with("\"-\"")) << "from the first byte, without a range: " << requests.back();
  EXPECT_EQ(folderContent(installPathOf(product(id))), unzipped("damaged.zip"));
  driver().screenshot("damaged-download-retried");
}

// An update made with "Overwrite existing files", closed while it waits for its download and
// started again, extracts with that choice: no question about the files it replaces.
TEST_F(UiTaskRecoveryTest, ARestartBetweenTheChoiceAndTheExtractionKeepsTheChoice) {
  constexpr long long id = 503;
  shareFileNames({});
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable(std::nullopt, [&](CloudScenario& scenario) {
    answerSecondPackage(scenario, {true, false});
  }));
  const fs::path folder = installThenUpdate(id);
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(waitForLabel(id, "Downloading"));
  ASSERT_NO_FATAL_FAILURE(closeTheWindow());

  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(driver().waitUntil("the task done, or a question", [&] {
    const auto current = task(id);
    return driver().byId("taskConflictDialog").isValid() || (current && current->phase == app::ProductTaskPhase::kComplete);
  }, std::chrono::seconds(60)));
  EXPECT_FALSE(driver().byId("taskConflictDialog").isValid()) << "the restart asked again what the user had chosen";
  EXPECT_EQ(task(id).value_or(app::model::ProductTask{}).existingFilesPolicy, app::ExistingFilesPolicy::kOverwrite);
  ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
  EXPECT_EQ(folderContent(folder), unzipped("second.zip"));
}

// A download started in the temporary folder of the settings, which the user then moved to a
// folder of their own; the program ends. Started again, the task finds its folder one in which
// others can rename entries (the folder's mode changed meanwhile, as a folder an earlier
// version planned in may be): its row says why, and Retry downloads into the folder the
// settings name now. The refused folder keeps the partial archive as it was.
TEST_F(UiTaskRecoveryTest, ATaskInAFolderNowRefusedSaysWhyAndRetryGoesOnInTheSettingsFolder) {
  constexpr long long id = 504;
  const auto size = [&] { return static_cast<long long>(fs::file_size(m_nginx.servedFile(kLargeArchive))); };
  ASSERT_NO_FATAL_FAILURE(signInWithSlowDownloads({id}, "/crawl/", [&](CloudScenario& scenario) {
    // The first download crawls; the one after the retry is served at once.
    nlohmann::json answers = nlohmann::json::array();
    for (const char* location : {"/crawl/", "/files/"}) {
      const std::string url = m_nginx.url(location + std::string(kLargeArchive));
      answers.push_back(CloudScenario::answer({{"url", url}, {"size", size()}, {"checksum", "not checked"}})[0]);
    }
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(id + 7000) + "/download")] = answers;
  }));
  changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = false; });
  request(id, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("a partial archive", [&] {
    const fs::path partial = partialArchive(id);
    return !partial.empty() && fs::file_size(partial) > 0;
  }));
  const fs::path planned = m_folders.root() / "temp";
  const fs::path chosen = m_folders.root() / "own temp";
  fs::create_directories(chosen);
  fs::permissions(chosen, fs::perms::owner_all);
  changeSettings(
      [&](app::model::DownloadSettings& settings) { settings.defaultTempPath = fyrne::Path(chosen.string()); });
  ASSERT_NO_FATAL_FAILURE(closeTheWindow());

  // Other users reach the test's folders, and may rename entries in the planned one.
  fs::permissions(m_folders.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(planned, fs::perms::all);
  const auto entriesOfPlanned = [&] {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(planned)) {
      entries[entry.path().filename().string()] = readText(entry.path());
    }
    return entries;
  };
  const std::map<std::string, std::string> left = entriesOfPlanned();
  ASSERT_FALSE(left.empty());

  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_TRUE(waitForLabel(id, "Error", std::chrono::seconds(60)));
  EXPECT_EQ(rowText(id, "taskError"), "The temporary files location cannot be used. Others can rename files in " +
                                          planned.string() + ": pick a folder only you can change");
  EXPECT_EQ(rowButtons(id), (std::vector<std::string>{"retry", "cancel"}));
  driver().screenshot("task-in-a-refused-folder");

  clickRowButton(id, "retry");
  ASSERT_TRUE(waitForLabel(id, "Complete", std::chrono::seconds(60)));
  EXPECT_EQ(folderContent(installPathOf(product(id))), unzipped(kLargeArchive));
  EXPECT_EQ(task(id).value_or(app::model::ProductTask{}).tempPath.text(), chosen.string());
  EXPECT_TRUE(entriesOfPlanned() == left) << "the refused folder was changed";
  EXPECT_TRUE(fs::is_empty(chosen)) << "the archive is removed after the task";
  driver().screenshot("task-in-a-refused-folder-retried");
}

}  // namespace
}  // namespace qeth::program::testing
