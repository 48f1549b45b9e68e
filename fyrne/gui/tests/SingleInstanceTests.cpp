// The single-instance host with real processes: the host program of tests/host started as the
// first process and as later ones, each test with its own identifier and private runtime, data,
// configuration, settings and temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/ipc/message_queue.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/backend/SingleInstanceChannel.h"
#include "support/ChildProcess.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

namespace fs = std::filesystem;
using backend::SingleInstanceChannel;
using net::test::ChildProcess;

constexpr const char* kHost = FYRNE_GUI_SINGLETON_HOST;

// Runs the host to its end with `arguments` after the program path; its exit status, or -1 when
// it did not exit normally.
int runLater(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{kHost};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// One report of the host ("first", "start …", "quit", "failed …"), skipping its log lines.
std::string nextReport(ChildProcess& process) {
  constexpr std::string_view kPrefix = "singleton: ";
  for (;;) {
    std::string line = process.readLine();
    if (line.empty()) {
      return {};
    }
    if (line.rfind(kPrefix, 0) == 0) {
      return line.substr(kPrefix.size());
    }
  }
}

// A "start" report: the flag, the frame that dispatched it, the last frame whose poll queued an
// event, and the arguments.
struct StartReport {
  int additional = -1;
  long frame = -1;
  long polled = -1;
  std::vector<std::string> args;
};

std::optional<StartReport> parseStart(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  StartReport report;
  std::string frameWord, polledWord, argsWord;
  if (!(in >> word >> report.additional >> frameWord >> report.frame >> polledWord >> report.polled >> argsWord) ||
      word != "start") {
    return std::nullopt;
  }
  while (in >> word) {
    report.args.push_back(word);
  }
  return report;
}

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : 0U;
}

// Gives the processes a fresh identifier and private folders through the environment, which
// the children inherit; restores the environment afterwards.
class SingleInstanceTest : public testing::GuiTypesTest {
protected:
  void SetUp() override {
    GuiTypesTest::SetUp();
    static int counter = 0;
    m_id = "fyrne-singleton-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::string pattern = (fs::temp_directory_path() / "fyrne-singleton-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    for (const char* folder : {"run", "data", "config", "settings", "tmp"}) {
      fs::create_directory(m_root / folder);
      fs::permissions(m_root / folder, fs::perms::owner_all);
    }
    setVariable("FYRNE_TEST_SINGLETON_ID", m_id);
    setVariable("FYRNE_TEST_SINGLETON_HOLD", (m_root / "hold").string());
    setVariable("XDG_RUNTIME_DIR", (m_root / "run").string());
    setVariable("XDG_DATA_HOME", (m_root / "data").string());
    setVariable("XDG_CONFIG_HOME", (m_root / "config").string());
    setVariable("LOCALAPPDATA", (m_root / "settings").string());
    setVariable("TMPDIR", (m_root / "tmp").string());
  }

  void TearDown() override {
    for (auto& [name, value] : m_saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    boost::interprocess::message_queue::remove(queueName().c_str());
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    GuiTypesTest::TearDown();
  }

  void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (!m_saved.contains(name)) {
      const char* old = std::getenv(name.c_str());
      m_saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

  std::uint32_t hash() const { return SingleInstanceChannel::nameHash(m_id); }
  fs::path lockFile() const { return m_root / "run" / ("flck" + std::to_string(hash())); }
  // With a runtime folder the queue's name carries that folder's hash as well.
  std::string queueName() const {
    std::string name = "fmq" + std::to_string(hash()) + "-" + std::to_string(getuid());
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
      name += "-" + std::to_string(SingleInstanceChannel::nameHash(runtime));
    }
    return name;
  }
  fs::path queueFile() const { return fs::path("/dev/shm") / queueName(); }
  // The user's applications folder follows the local application data folder.
  fs::path schemeEntry() const { return m_root / "settings" / "applications" / (m_id + ".desktop"); }

  // Starts the first process and waits for its own start event.
  std::unique_ptr<ChildProcess> startFirst() {
    auto first = std::make_unique<ChildProcess>(std::vector<std::string>{kHost, "own"});
    EXPECT_EQ(nextReport(*first), "first");
    std::optional<StartReport> own = parseStart(nextReport(*first));
    EXPECT_TRUE(own && own->additional == 0 && own->args == std::vector<std::string>({kHost, "own"}));
    return first;
  }

  // Hands "quit" over and waits until the first process has ended.
  void quit(ChildProcess& first) {
    ASSERT_EQ(runLater({"quit"}), 0);
    std::optional<StartReport> report = parseStart(nextReport(first));
    ASSERT_TRUE(report && report->args == std::vector<std::string>({kHost, "quit"}));
    EXPECT_EQ(nextReport(first), "quit");
    for (int i = 0; i < 2000 && first.running(); ++i) {
      usleep(10000);
    }
    EXPECT_FALSE(first.running());
  }

  std::string m_id;
  fs::path m_root;
  std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(SingleInstanceNames, HashIsFnv1aOverSignExtendedBytes) {
  struct Case {
    std::string_view id;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 0x811c9dc5U},
      {"a", 0xe40c292cU},
      {"brenthaval-doravin", 0xa5dd28d8U},
      {"\xff", 0xf9f3a14eU},  // plain FNV-1a over the unsigned byte gives 0x7a0b824e
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(SingleInstanceChannel::nameHash(c.id), c.hash);
  }
}

TEST_F(SingleInstanceTest, LaterCommandLineArrivesInTheFrameThatPolledItAndShutdownRemovesTheNames) {
  std::unique_ptr<ChildProcess> first = startFirst();
  // Both names are the user's alone: the lock file in the runtime folder, the queue with the id.
  EXPECT_EQ(modeOf(lockFile()), 0600U);
  EXPECT_EQ(modeOf(queueFile()), 0600U);

  ASSERT_EQ(runLater({"brenthaval-doravin://signin?code=1"}), 0);
  std::optional<StartReport> handed = parseStart(nextReport(*first));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->additional, 1);
  EXPECT_EQ(handed->args, std::vector<std::string>({kHost, "brenthaval-doravin://signin?code=1"}));
  EXPECT_EQ(handed->frame, handed->polled);

  quit(*first);
  EXPECT_FALSE(fs::exists(lockFile()));
  EXPECT_FALSE(fs::exists(queueFile()));
}

TEST_F(SingleInstanceTest, NineLaterProcessesWhileTheFirstDoesNotPollDeliverEightOnePerFrame) {
  std::ofstream(m_root / "hold").put('x');
  std::unique_ptr<ChildProcess> first = startFirst();
  for (int i = 1; i <= 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runLater({"n" + std::to_string(i)}), i <= 8 ? 0 : 1) << "the ninth finds the queue full";
  }
  fs::remove(m_root / "hold");
  long lastFrame = 0;
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    std::optional<StartReport> handed = parseStart(nextReport(*first));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->args, std::vector<std::string>({kHost, "n" + std::to_string(i)}));
    EXPECT_EQ(handed->frame, handed->polled);
    EXPECT_GT(handed->frame, lastFrame);
    lastFrame = handed->frame;
  }
  quit(*first);
}

TEST_F(SingleInstanceTest, CommandLineOverTheMessageLimitIsNeverDeliveredAndReportsFailure) {
  std::unique_ptr<ChildProcess> first = startFirst();
  EXPECT_EQ(runLater({std::string(2100, 'x')}), 1);
  quit(*first);  // the next report is the quit's, not the long command line
}

TEST_F(SingleInstanceTest, MessagesThatAreNoAppStartEventAreDropped) {
  std::unique_ptr<ChildProcess> first = startFirst();
  boost::interprocess::message_queue queue(boost::interprocess::open_only, queueName().c_str());
  const std::string notSerialized = "not serializer text";
  ASSERT_TRUE(queue.try_send(notSerialized.data(), notSerialized.size(), 0));
  Result<std::string> otherType = Serializer::anyToText(Any(WindowState{"main", {1, 2}, {3, 4}}));
  ASSERT_TRUE(otherType);
  ASSERT_TRUE(queue.try_send(otherType->data(), otherType->size(), 0));
  quit(*first);  // the first report after the two is the quit's
}

TEST_F(SingleInstanceTest, LockFileLeftByAKilledFirstInstanceIsTakenOverByTheNext) {
  std::unique_ptr<ChildProcess> killed = startFirst();
  kill(killed->pid(), SIGKILL);
  killed->stop();
  ASSERT_TRUE(fs::exists(lockFile()));
  std::unique_ptr<ChildProcess> next = startFirst();
  quit(*next);
}

TEST_F(SingleInstanceTest, FirstInstancesOfTwoRuntimeFoldersEachGetOnlyTheirOwnHandOvers) {
  std::unique_ptr<ChildProcess> first = startFirst();
  const fs::path own = m_root / "run";
  const fs::path other = m_root / "run-other";
  fs::create_directories(other);
  fs::permissions(other, fs::perms::owner_all, fs::perm_options::replace);
  setVariable("XDG_RUNTIME_DIR", other.string());
  // The second polls only once the hand-over waits, while the first polls all along: a queue
  // shared by both would give the hand-over to the first.
  const fs::path hold = m_root / "hold-other";
  std::ofstream(hold).put('x');
  setVariable("FYRNE_TEST_SINGLETON_HOLD", hold.string());
  std::unique_ptr<ChildProcess> second = startFirst();  // a lock of its own: first there too

  ASSERT_EQ(runLater({"for-the-second"}), 0);
  fs::remove(hold);
  std::optional<StartReport> handed = parseStart(nextReport(*second));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->args, std::vector<std::string>({kHost, "for-the-second"}));
  quit(*second);
  boost::interprocess::message_queue::remove(queueName().c_str());

  setVariable("XDG_RUNTIME_DIR", own.string());
  quit(*first);  // its next report is its own quit, not the other folder's hand-over
}

TEST_F(SingleInstanceTest, LockFileOutsideARuntimeFolderCarriesTheUserId) {
  setVariable("XDG_RUNTIME_DIR", std::nullopt);
  std::unique_ptr<ChildProcess> first = startFirst();
  const fs::path shared = m_root / "tmp" / ("flck" + std::to_string(hash()) + "-" + std::to_string(getuid()));
  EXPECT_EQ(modeOf(shared), 0600U);
  EXPECT_FALSE(fs::exists(lockFile()));
  quit(*first);
  EXPECT_FALSE(fs::exists(shared));
}

TEST_F(SingleInstanceTest, SymbolicLinkAtTheLockFileNameIsNotFollowed) {
  const fs::path target = m_root / "target";
  fs::create_symlink(target, lockFile());
  EXPECT_EQ(runLater({}), 1);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(lockFile()));
}

TEST_F(SingleInstanceTest, OnlyTheFirstInstanceChecksAndRegistersTheUrlScheme) {
  std::unique_ptr<ChildProcess> first = startFirst();
  ASSERT_TRUE(fs::exists(schemeEntry())) << "no registration was found, so the first wrote one";
  fs::remove(schemeEntry());
  ASSERT_EQ(runLater({"later"}), 0);
  ASSERT_TRUE(parseStart(nextReport(*first)));
  EXPECT_FALSE(fs::exists(schemeEntry())) << "a later instance neither checks nor registers";
  quit(*first);

  // A first instance that finds its registration leaves it as it is.
  std::unique_ptr<ChildProcess> writer = startFirst();
  quit(*writer);
  fs::last_write_time(schemeEntry(), fs::file_time_type::clock::now() - std::chrono::hours(24));
  const fs::file_time_type stamp = fs::last_write_time(schemeEntry());
  std::unique_ptr<ChildProcess> checker = startFirst();
  EXPECT_EQ(fs::last_write_time(schemeEntry()), stamp);
  quit(*checker);
}

}  // namespace
}  // namespace fyrne::gui
