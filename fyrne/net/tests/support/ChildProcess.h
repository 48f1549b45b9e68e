#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TimeScale.h"

namespace fyrne::net::test {

// A program started for a test, with its standard output readable through a pipe and its
// error output discarded, and stopped by the process id it was started with. It also gets
// SIGTERM when the test process dies first.
class ChildProcess {
public:
  explicit ChildProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2 failed";
      return;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      // Only async-signal-safe calls until exec. The child ends with the test process, also
      // when that one dies without running its destructors.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) {
        _exit(127);
      }
      dup2(pipeEnds[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
      dup2(null, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
    if (m_pid < 0) {
      ADD_FAILURE() << "could not start " << arguments[0];
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    stop();
    if (m_output >= 0) {
      close(m_output);
    }
  }

  pid_t pid() const noexcept { return m_pid; }

  // Whether the process still runs; reaps it when it has ended.
  bool running() {
    if (m_pid <= 0) {
      return false;
    }
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return false;
    }
    return true;
  }

  // The next line of the standard output (without its line feed); empty when none arrives in
  // time (`timeout`, scaled) or the process closed its output.
  std::string readLine(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(timeout);
    for (;;) {
      if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || m_output < 0) {
        return {};
      }
      pollfd entry{m_output, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
        return {};
      }
      char chunk[256];
      const ssize_t count = read(m_output, chunk, sizeof chunk);
      if (count <= 0) {
        return {};
      }
      m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
  }

  // Ends the process: SIGTERM, then SIGKILL when it has not ended after a few seconds.
  void stop() {
    if (m_pid <= 0) {
      return;
    }
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (!running()) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
  int m_output = -1;
  std::string m_buffer;
};

// The port a server announced with its first output line "PORT <n>"; 0 when it did not.
inline int readAnnouncedPort(ChildProcess& process) {
  const std::string line = process.readLine();
  if (line.rfind("PORT ", 0) != 0) {
    ADD_FAILURE() << "the server announced no port";
    return 0;
  }
  return std::stoi(line.substr(5));
}

// Where the test servers' scripts are.
inline std::string supportScript(const char* name) {
  return std::string(FYRNE_SOURCE_DIR) + "/fyrne/net/tests/support/" + name;
}

}  // namespace fyrne::net::test
