// The program as a desktop runs it: the real executable in processes of their own, each test
// with private home, data, configuration, cache and runtime folders, its window found and read
// on the X server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/gfx/Image.h"
#include "fyrne/gui/backend/SingleInstanceChannel.h"
#include "main/Program.h"
#include "support/ProgramRun.h"
#include "support/TimeScale.h"
#include "support/WindowScreenshot.h"
#include "support/XWindows.h"

namespace qeth::program::testing {
namespace {

constexpr const char* kProgram = QETH_DORAVIN_EXECUTABLE;
constexpr std::uint32_t kPlaceholderBackground = 0x1d2330;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProgramProcessTest : public ::testing::Test {
protected:
  // Starts the program and waits for its one window; the window, or 0.
  Window startFirst(std::unique_ptr<ProgramRun>& run) {
    run = std::make_unique<ProgramRun>(std::vector<std::string>{kProgram}, m_folders.environment());
    Window window = 0;
    eventually([&] {
      const std::vector<Window> windows = m_x.named("Doravin");
      window = windows.size() == 1 ? windows.front() : 0;
      return window != 0 || !processRuns(*run);
    });
    if (window == 0) {
      ADD_FAILURE() << "no window; output:\n" << run->output();
    }
    return window;
  }

  static bool processRuns(ProgramRun& run) { return run.pid() > 0 && kill(run.pid(), 0) == 0; }

  // Runs a later instance to its end; its exit code (none: it did not end in time).
  std::optional<int> runLater(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> all{kProgram};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProgramRun later(all, m_folders.environment());
    std::optional<int> code = later.waitForExit();
    if (output != nullptr) {
      *output = later.output();
    }
    return code;
  }

  std::string errorLog() {
    const fs::path log = m_folders.find("error.jsonl");
    return log.empty() ? std::string() : readFile(log);
  }

  // Saves what the X server shows of the window as "<name>.png" among the test artefacts.
  void screenshot(Window window, const char* name) {
    const std::optional<fyrne::gfx::Image> rgba = readWindowImage(m_x.display(), window);
    ASSERT_TRUE(rgba);
    EXPECT_TRUE(fyrne::gfx::testing::saveImageScreenshot(*rgba, name));
  }

  ProgramFolders m_folders;
  XWindows m_x;
};

TEST_F(ProgramProcessTest, OpensItsWindowEndsOnSigtermAndRestoresTheSizeNextTime) {
  ASSERT_NE(m_x.display(), nullptr);
  std::unique_ptr<ProgramRun> run;
  Window window = startFirst(run);
  ASSERT_NE(window, 0U);
  XWindowAttributes attributes = m_x.attributes(window);
  EXPECT_GE(attributes.width, 1080);
  EXPECT_GE(attributes.height, 480);
  std::optional<std::uint32_t> centre;
  EXPECT_TRUE(eventually([&] {
    centre = m_x.pixel(window, attributes.width / 2, attributes.height / 2 + 60);
    return centre == kPlaceholderBackground;
  })) << std::hex << centre.value_or(0);
  screenshot(window, "doravin-placeholder-window");

  XResizeWindow(m_x.display(), window, 1300, 700);
  XSync(m_x.display(), False);
  ASSERT_TRUE(eventually([&] { return m_x.attributes(window).width == 1300; }));
  // The program has seen the new size once its frame fills it.
  EXPECT_TRUE(eventually([&] { return m_x.pixel(window, 1250, 650) == kPlaceholderBackground; }));

  run->terminate();
  EXPECT_EQ(run->waitForExit(), 0) << run->output();
  const fs::path settings = m_folders.find("gui.fconf");
  ASSERT_FALSE(settings.empty());
  const std::string saved = readFile(settings);
  EXPECT_NE(saved.find("Doravin"), std::string::npos) << saved;
  EXPECT_NE(saved.find("1300"), std::string::npos) << saved;

  window = startFirst(run);
  ASSERT_NE(window, 0U);
  attributes = m_x.attributes(window);
  EXPECT_EQ(attributes.width, 1300);
  EXPECT_EQ(attributes.height, 700);
  run->terminate();
  EXPECT_EQ(run->waitForExit(), 0) << run->output();
}

// Splits a desktop entry's Exec value as a desktop does: by spaces outside double quotes,
// backslash escapes inside them, "%u" replaced by the address.
std::vector<std::string> splitExec(const std::string& exec, const std::string& address) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted && c == '\\' && i + 1 < exec.size()) {
      word += exec[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any || !word.empty()) {
        words.push_back(word);
      }
      word.clear();
      any = false;
    } else {
      word += c;
    }
  }
  if (any || !word.empty()) {
    words.push_back(word);
  }
  for (std::string& each : words) {
    if (each == "%u") {
      each = address;
    }
  }
  return words;
}

std::string redirect(int n) {
  return "brenthaval-doravin://authentication?state=unknown&code=xyz&n=" + std::to_string(n);
}

TEST_F(ProgramProcessTest, LaterInstancesHandTheirCommandLineOverAndTheSchemeEntryStartsOne) {
  ASSERT_NE(m_x.display(), nullptr);
  std::unique_ptr<ProgramRun> run;
  ASSERT_NE(startFirst(run), 0U);

  // The address arrives, and the application controller refuses its unknown state.
  EXPECT_EQ(runLater({redirect(1)}), 0);
  ASSERT_TRUE(eventually([&] { return errorLog().find("n=1") != std::string::npos; })) << run->output();
  std::string log = errorLog();
  EXPECT_NE(log.find("Malformed login redirect query"), std::string::npos) << log;
  EXPECT_EQ(log.find("xyz"), std::string::npos) << log;
  EXPECT_NE(log.find("code=***"), std::string::npos) << log;
  EXPECT_NE(log.find("state=***"), std::string::npos) << log;
  EXPECT_EQ(m_x.named("Doravin").size(), 1U) << "a later instance opens no window";

  EXPECT_EQ(runLater({redirect(2)}), 0);
  EXPECT_EQ(runLater({redirect(3)}), 0);
  ASSERT_TRUE(eventually([&] { return errorLog().find("n=3") != std::string::npos; }));
  log = errorLog();
  EXPECT_LT(log.find("n=2"), log.find("n=3"));

  // A 6 KiB address arrives whole; one past the message's limit and one that is not UTF-8 text
  // are refused, and the later instance says so on its error output.
  const std::string longAddress = redirect(4) + "&pad=" + std::string(6 * 1024, 'a');
  EXPECT_EQ(runLater({longAddress}), 0);
  ASSERT_TRUE(eventually([&] { return errorLog().find("&pad=aaaa") != std::string::npos; }));
  for (const std::string& refused : {redirect(6) + std::string(70 * 1024, 'a'), redirect(7) + "\xff\xfe"}) {
    std::string output;
    EXPECT_EQ(runLater({refused}, &output), 1);
    EXPECT_NE(output.find("[app] [critical] Failed to hand the command line over to the running instance: "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Doravin is already running, but this request did not reach it: "), std::string::npos)
        << output;
  }

  const fs::path entry = m_folders.data() / "applications" / "brenthaval-doravin.desktop";
  const std::string desktopEntry = readFile(entry);
  std::string exec;
  std::istringstream lines(desktopEntry);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Exec=", 0) == 0) {
      exec = line.substr(5);
    }
  }
  ASSERT_FALSE(exec.empty()) << desktopEntry;
  const std::vector<std::string> command = splitExec(exec, redirect(5));
  ASSERT_EQ(command.size(), 2U) << exec;
  EXPECT_EQ(fs::canonical(command[0]), fs::canonical(kProgram));
  EXPECT_NE(exec.find("%u"), std::string::npos);
  {
    ProgramRun later(command, m_folders.environment());
    EXPECT_EQ(later.waitForExit(), 0) << later.output();
  }
  ASSERT_TRUE(eventually([&] { return errorLog().find("n=5") != std::string::npos; }));
  EXPECT_EQ(errorLog().find("n=6"), std::string::npos) << "the refused command lines never arrived";
  EXPECT_EQ(errorLog().find("n=7"), std::string::npos);
  EXPECT_EQ(readFile(entry), desktopEntry) << "later instances leave the entry alone";

  run->terminate();
  EXPECT_EQ(run->waitForExit(), 0) << run->output();
}

// Links planted at the names of the files the program writes in its logs folder are never
// followed: the log, through a rotation too, and the telemetry backup become files of the
// program's own, 0600, in that folder, and what the links lead to keeps its content and mode.
TEST_F(ProgramProcessTest, LinksPlantedAtTheLogFilesNamesAreNeverFollowed) {
  ASSERT_NE(m_x.display(), nullptr);
  const fs::path logs = m_folders.data() / "Brenthaval" / "Doravin" / "logs";
  fs::create_directories(logs);
  const std::vector<std::string> names = {"error.jsonl", "error.1.jsonl", "tlm.bak"};
  const auto elsewhere = [&](const std::string& name) { return m_folders.root() / ("elsewhere-" + name); };
  for (const std::string& name : names) {
    std::ofstream(elsewhere(name)) << "not the program's";
    ASSERT_EQ(chmod(elsewhere(name).c_str(), 0644), 0);
    fs::create_symlink(elsewhere(name), logs / name);
  }
  const auto ownFile = [](const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0600 &&
           info.st_nlink == 1;
  };
  const auto logged = [&] { return readFile(logs / "error.1.jsonl") + readFile(logs / "error.jsonl"); };

  std::unique_ptr<ProgramRun> run;
  ASSERT_NE(startFirst(run), 0U);
  // Addresses of 48 KiB, each logged whole, until the log has rotated.
  const std::string pad = "&pad=" + std::string(48 * 1024, 'a');
  std::vector<std::string> sent;
  for (int n = 30; n < 38 && !ownFile(logs / "error.1.jsonl"); ++n) {
    ASSERT_EQ(runLater({redirect(n) + pad}), 0);
    sent.push_back("n=" + std::to_string(n) + "&pad=aaaa");
    // The program also writes each record to its output, which is read meanwhile so that the
    // pipe never fills.
    ASSERT_TRUE(eventually([&] { return !run->output().empty() && logged().find(sent.back()) != std::string::npos; }));
  }
  run->terminate();
  EXPECT_EQ(run->waitForExit(), 0);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ownFile(logs / name));
    EXPECT_EQ(readFile(elsewhere(name)), "not the program's");
    struct stat info {};
    ASSERT_EQ(stat(elsewhere(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644U);
  }
  const std::string log = logged();
  for (const std::string& line : sent) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

struct StartFailure {
  const char* cause;
  const char* line;
  int exitCode;
};

void PrintTo(const StartFailure& failure, std::ostream* out) { *out << failure.cause; }

class ProgramStartFailureTest : public ProgramProcessTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(ProgramStartFailureTest, EndsWithOneCriticalLine) {
  const StartFailure& failure = GetParam();
  m_folders.unset("DISPLAY");
  m_folders.unset("WAYLAND_DISPLAY");
  ProgramRun run({kProgram}, m_folders.environment());
  EXPECT_EQ(run.waitForExit(), failure.exitCode);
  EXPECT_NE(run.output().find(std::string("[app] [critical] ") + failure.line + "\n"), std::string::npos)
      << run.output();
}

INSTANTIATE_TEST_SUITE_P(Causes, ProgramStartFailureTest,
                         ::testing::Values(StartFailure{"no display",
                                                        "Failed to initialize render backend: Failed to initialize SDL", 1}),
                         [](const auto&) { return std::string("NoDisplay"); });

// Names another user (or a broken earlier run) left where the single-instance lock and socket
// live now, or lived before: the program starts as the first instance all the same, within the
// time limits of the waits, and later instances still hand over. Without a runtime folder of
// the user's the names lie in the user's own folder in the cache folder, so a folder another
// user made first under that name in the temporary folder stops no hand-over either.
TEST_F(ProgramProcessTest, PlantedNamesNeitherBlockNorFailTheStart) {
  ASSERT_NE(m_x.display(), nullptr);
  const fs::path run = m_folders.root() / "run";
  const fs::path temporary = m_folders.root() / "tmp";
  fs::create_directories(temporary);
  m_folders.set("TMPDIR", temporary.string());
  const std::uint32_t hash = fyrne::gui::backend::SingleInstanceChannel::nameHash(kAppId);
  const std::string uid = std::to_string(geteuid());
  const bool root = geteuid() == 0;
  // Only the root user can give a file to another user; others plant their own.
  const auto plant = [&](const fs::path& path, unsigned mode, bool otherUser) {
    std::ofstream(path).flush();
    chmod(path.c_str(), mode);
    if (otherUser && root) {
      EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
  };
  // The earlier names: the queue in /dev/shm (only this runtime folder's name, so no other
  // test's program is touched) and the lock in the temporary folder.
  const fs::path oldQueue = fs::path("/dev/shm") / ("fmq" + std::to_string(hash) + "-" + uid + "-" +
                                                    std::to_string(fyrne::gui::backend::SingleInstanceChannel::nameHash(
                                                        run.string())));
  enum class Runtime { kOwn, kAFile, kUnset };
  struct Case {
    const char* name;
    unsigned mode;
    bool otherUser;
    Runtime runtime;    // unless kOwn, the names lie in the cache folder's private folder
    bool takenFirst;    // another user made the private folder's name first in the temporary folder
  };
  const Case cases[] = {
      {"empty 0666 files", 0666, false, Runtime::kOwn, false},
      {"0600 files of another user", 0600, true, Runtime::kOwn, false},
      {"runtime folder is a file", 0666, false, Runtime::kAFile, false},
      {"temporary folder's name taken by another user", 0777, true, Runtime::kAFile, true},
      {"no runtime folder, the name taken by another user", 0600, true, Runtime::kUnset, true},
  };
  const fs::path taken = temporary / ("fyrne-" + uid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.takenFirst && !root) {
      continue;  // only the root user can hand a folder to another user
    }
    fs::remove_all(taken);
    m_folders.set("XDG_RUNTIME_DIR", run.string());
    fs::path folder = run;
    if (c.runtime != Runtime::kOwn) {
      if (c.runtime == Runtime::kAFile) {
        const fs::path file = m_folders.root() / "not-a-folder";
        std::ofstream(file) << "x";
        m_folders.set("XDG_RUNTIME_DIR", file.string());
      } else {
        m_folders.unset("XDG_RUNTIME_DIR");
      }
      folder = m_folders.root() / "cache" / ("fyrne-" + uid);
      fs::create_directories(folder);
      chmod(folder.c_str(), 0700);
    }
    if (c.takenFirst) {
      fs::create_directory(taken);
      chmod(taken.c_str(), 0777);
      ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
    }
    for (const fs::path& name : {oldQueue, temporary / ("flck" + std::to_string(hash) + "-" + uid),
                                 folder / ("flck" + std::to_string(hash)), folder / ("fsock" + std::to_string(hash))}) {
      plant(name, c.mode, c.otherUser);
    }

    std::unique_ptr<ProgramRun> first;
    ASSERT_NE(startFirst(first), 0U) << first->output();
    std::string output;
    EXPECT_EQ(runLater({redirect(10)}, &output), 0) << output;
    EXPECT_TRUE(eventually([&] { return errorLog().find("n=10") != std::string::npos; }));
    EXPECT_EQ(first->output().find("without single-instance hand-over"), std::string::npos) << first->output();
    if (c.takenFirst) {
      EXPECT_TRUE(fs::is_empty(taken)) << "nothing is written in their folder";
    }
    first->terminate();
    EXPECT_EQ(first->waitForExit(), 0) << first->output();
    EXPECT_TRUE(eventually([&] { return m_x.named("Doravin").empty(); }));
    fs::remove(oldQueue);
    fs::remove(m_folders.root() / "not-a-folder");
    const fs::path log = m_folders.find("error.jsonl");
    if (!log.empty()) {
      fs::remove(log);
    }
  }
}

}  // namespace
}  // namespace qeth::program::testing
