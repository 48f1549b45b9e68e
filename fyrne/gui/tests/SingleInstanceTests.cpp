// The single-instance host with real processes: the host program of tests/host started as the
// first process and as later ones, each test with its own identifier and private runtime, data,
// configuration, settings and temporary folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/backend/SingleInstanceChannel.h"
#include "support/BlockedThread.h"
#include "support/ChildProcess.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

namespace fs = std::filesystem;
using backend::SingleInstanceChannel;
using net::test::ChildProcess;

constexpr const char* kHost = FYRNE_GUI_SINGLETON_HOST;

// Starts the host with `arguments` after the program path, its error output going to `errors`
// (nothing kept when empty).
pid_t spawnLater(const std::vector<std::string>& arguments, const fs::path& errors = {}) {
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
    const int error = errors.empty() ? null : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(error, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status of a started host, or -1 when it did not exit normally.
int waitLater(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// Runs the host to its end; its exit status.
int runLater(const std::vector<std::string>& arguments, const fs::path& errors = {}) {
  return waitLater(spawnLater(arguments, errors));
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
    setVariable("XDG_CACHE_HOME", (m_root / "cache").string());
  }

  void TearDown() override {
    for (auto& [name, value] : m_saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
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
  fs::path socketFile() const { return m_root / "run" / ("fsock" + std::to_string(hash())); }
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
  // Both names lie in the runtime folder and are the user's alone.
  EXPECT_EQ(modeOf(lockFile()), 0600U);
  EXPECT_EQ(modeOf(socketFile()), 0600U);

  ASSERT_EQ(runLater({"brenthaval-doravin://signin?code=1"}), 0);
  std::optional<StartReport> handed = parseStart(nextReport(*first));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->additional, 1);
  EXPECT_EQ(handed->args, std::vector<std::string>({kHost, "brenthaval-doravin://signin?code=1"}));
  EXPECT_EQ(handed->frame, handed->polled);

  quit(*first);
  EXPECT_FALSE(fs::exists(lockFile()));
  EXPECT_FALSE(fs::exists(socketFile()));
}

TEST_F(SingleInstanceTest, ABurstOfTwentyFourLaterProcessesDeliversEachOncePerFrame) {
  std::unique_ptr<ChildProcess> first = startFirst();
  std::vector<pid_t> later;
  for (int i = 1; i <= 24; ++i) {
    later.push_back(spawnLater({"n" + std::to_string(i)}));
  }
  for (std::size_t i = 0; i < later.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(waitLater(later[i]), 0);
  }
  std::set<std::string> arrived;
  long lastFrame = 0;
  for (int i = 1; i <= 24; ++i) {
    SCOPED_TRACE(i);
    std::optional<StartReport> handed = parseStart(nextReport(*first));
    ASSERT_TRUE(handed && handed->args.size() == 2);
    arrived.insert(handed->args[1]);
    EXPECT_EQ(handed->frame, handed->polled);
    EXPECT_GT(handed->frame, lastFrame) << "one hand-over per frame";
    lastFrame = handed->frame;
  }
  EXPECT_EQ(arrived.size(), 24U);
  quit(*first);
}

TEST_F(SingleInstanceTest, LongAndRefusedCommandLines) {
  std::unique_ptr<ChildProcess> first = startFirst();
  const std::string address = "brenthaval-doravin://signin?code=" + std::string(8 * 1024, 'c');
  ASSERT_EQ(runLater({address}), 0);
  std::optional<StartReport> handed = parseStart(nextReport(*first));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->args, std::vector<std::string>({kHost, address}));

  // Refused before anything is sent, with the reason on the error output.
  const struct {
    std::string argument;
    std::string reason;
  } refused[] = {
      {std::string(70 * 1024, 'x'), "the command line is too long"},
      {"caf\xe9", "argument 1 is not UTF-8 text"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(runLater({c.argument}, m_root / "errors"), 1);
    EXPECT_NE(slurp(m_root / "errors").find("not handed over: " + c.reason), std::string::npos)
        << slurp(m_root / "errors");
  }
  quit(*first);  // the next report is the quit's, not a refused command line
}

// What the first instance answers to bytes that are no hand-over message, written straight to
// its socket.
TEST_F(SingleInstanceTest, MessagesThatAreNoStartRequestAreRefused) {
  std::unique_ptr<ChildProcess> first = startFirst();
  Result<std::string> otherType = Serializer::anyToText(Any(WindowState{"main", {1, 2}, {3, 4}}));
  ASSERT_TRUE(otherType);
  const struct {
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"not serializer text", "refused: "},
      {*otherType, "refused: the message is no start request"},
      {"\xff\xfe", "refused: the message is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketFile().string();
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(write(socket, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    shutdown(socket, SHUT_WR);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = read(socket, buffer, sizeof(buffer))) > 0;) {
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(socket);
    EXPECT_EQ(answer.rfind(c.answer, 0), 0U) << answer;
  }
  quit(*first);  // the first report after them is the quit's
}

TEST_F(SingleInstanceTest, ALaterProcessWhoseMessageIsNotTakenInTimeFailsAndTheMessageIsDropped) {
  std::ofstream(m_root / "hold").put('x');
  std::unique_ptr<ChildProcess> first = startFirst();
  setVariable("FYRNE_TEST_SINGLETON_TIMEOUT_MS", "300");
  EXPECT_EQ(runLater({"too-late"}, m_root / "errors"), 1);
  EXPECT_NE(slurp(m_root / "errors").find("not handed over: the running instance did not take the message within 0.3 seconds"),
            std::string::npos)
      << slurp(m_root / "errors");
  setVariable("FYRNE_TEST_SINGLETON_TIMEOUT_MS", std::nullopt);
  fs::remove(m_root / "hold");
  quit(*first);  // the next report is the quit's: the given-up message never arrives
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
  // The second polls only once the hand-over waits, while the first polls all along: a channel
  // shared by both would give the hand-over to the first.
  const fs::path hold = m_root / "hold-other";
  std::ofstream(hold).put('x');
  setVariable("FYRNE_TEST_SINGLETON_HOLD", hold.string());
  std::unique_ptr<ChildProcess> second = startFirst();  // a lock of its own: first there too

  const pid_t later = spawnLater({"for-the-second"});
  // The later process sent its message and waits for the answer on its one socket.
  EXPECT_TRUE(fyrne::testing::waitUntilBlocked(later, later, [](const fyrne::testing::BlockedCall& call) {
    return call.number == SYS_poll && call.arguments.size() > 1 && call.arguments[1] == 1;
  })) << "the later process did not wait for the hand-over";
  // The first goes through passes of its loop, each polling its own channel, while it waits.
  const long switches = fyrne::testing::voluntarySwitches(first->pid(), first->pid());
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(10));
  while (fyrne::testing::voluntarySwitches(first->pid(), first->pid()) < switches + 6 &&
         std::chrono::steady_clock::now() < deadline) {
    usleep(1000);
  }
  EXPECT_GE(fyrne::testing::voluntarySwitches(first->pid(), first->pid()), switches + 6);
  fs::remove(hold);
  ASSERT_EQ(waitLater(later), 0);
  std::optional<StartReport> handed = parseStart(nextReport(*second));
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->args, std::vector<std::string>({kHost, "for-the-second"}));
  quit(*second);

  setVariable("XDG_RUNTIME_DIR", own.string());
  quit(*first);  // its next report is its own quit, not the other folder's hand-over
}

// Without a runtime folder the names lie in the user's own folder in the cache folder, whose
// name no other user can take first: a folder another user made under that name in the
// system's temporary folder stops no hand-over, and nothing is written in it.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheNamesLieInAPrivateFolderOfTheUser) {
  setVariable("XDG_RUNTIME_DIR", std::nullopt);
  const std::string name = "fyrne-" + std::to_string(geteuid());
  const fs::path taken = m_root / "tmp" / name;
  const bool canGiveAway = geteuid() == 0;  // only the root user can hand a folder to another user
  if (canGiveAway) {
    fs::create_directories(taken);
    ASSERT_EQ(chmod(taken.c_str(), 0777), 0);
    ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
  }
  std::unique_ptr<ChildProcess> first = startFirst();
  const fs::path folder = m_root / "cache" / name;
  EXPECT_EQ(modeOf(folder), 0700U);
  EXPECT_EQ(modeOf(folder / ("flck" + std::to_string(hash()))), 0600U);
  EXPECT_FALSE(fs::exists(lockFile()));
  ASSERT_EQ(runLater({"later"}), 0);
  ASSERT_TRUE(parseStart(nextReport(*first))) << "the later instance handed over";
  if (canGiveAway) {
    EXPECT_TRUE(fs::is_empty(taken)) << "nothing is written in their folder";
  }
  quit(*first);
  EXPECT_FALSE(fs::exists(folder / ("flck" + std::to_string(hash()))));
  EXPECT_FALSE(fs::exists(folder / ("fsock" + std::to_string(hash()))));
}

TEST_F(SingleInstanceTest, ASymbolicLinkAtTheLockFileNameIsReplacedNotFollowed) {
  const fs::path target = m_root / "target";
  fs::create_symlink(target, lockFile());
  std::unique_ptr<ChildProcess> first = startFirst();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::is_symlink(lockFile()));
  EXPECT_EQ(modeOf(lockFile()), 0600U);
  quit(*first);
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
