// Every test process of this program runs on an X server of its own: the program's windows, its
// pointer and its later instances must not meet the windows of the GUI tests that run beside it
// on a shared server. The server (Xvfb) picks a free display number itself (-displayfd) and stops
// with the process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qeth::program::testing {
namespace {

class OwnDisplay : public ::testing::Environment {
public:
  void SetUp() override {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
      FAIL() << "pipe2 failed";
    }
    const pid_t parent = getpid();
    m_server = fork();
    if (m_server == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) {
        _exit(127);
      }
      fcntl(ends[1], F_SETFD, 0);  // the server writes its display number here
      const std::string fd = std::to_string(ends[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    std::string number;
    pollfd entry{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&entry, 1, 30000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') {
      number.push_back(c);
    }
    close(ends[0]);
    ASSERT_GT(m_server, 0) << "could not start Xvfb";
    ASSERT_FALSE(number.empty()) << "Xvfb announced no display";
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override {
    if (m_server > 0) {
      kill(m_server, SIGTERM);
      waitpid(m_server, nullptr, 0);
      m_server = -1;
    }
  }

private:
  pid_t m_server = -1;
};

[[maybe_unused]] ::testing::Environment* const kOwnDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

}  // namespace
}  // namespace qeth::program::testing
