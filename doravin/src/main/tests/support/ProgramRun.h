#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/TimeScale.h"

namespace qeth::program::testing {

namespace fs = std::filesystem;

// Polls `condition` until it holds or `limit` (scaled) passed.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(limit);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A loopback port that nothing listens on: bound by the system, then closed again.
inline int closedLoopbackPort() {
  const int socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(socketFd);
  return port;
}

// The private folders of one test's program runs: home, data, configuration, cache and runtime
// folders under a fresh temporary folder, and the environment that points the program at them
// (the null audio driver, both service endpoints at a closed loopback port). The test
// process's own environment is the base; LOCALAPPDATA is left out so that the XDG folders count.
class ProgramFolders {
public:
  ProgramFolders() {
    std::string pattern = (fs::temp_directory_path() / "doravin-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    m_root = pattern;
    for (const char* folder : {"home", "data", "config", "cache", "run"}) {
      fs::create_directory(m_root / folder);
      fs::permissions(m_root / folder, fs::perms::owner_all);
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::size_t equals = text.find('=');
      if (equals != std::string::npos) {
        m_environment[text.substr(0, equals)] = text.substr(equals + 1);
      }
    }
    m_environment.erase("LOCALAPPDATA");
    const std::string origin = "https://127.0.0.1:" + std::to_string(closedLoopbackPort());
    set("HOME", (m_root / "home").string());
    set("XDG_DATA_HOME", data().string());
    set("XDG_CONFIG_HOME", (m_root / "config").string());
    set("XDG_CACHE_HOME", (m_root / "cache").string());
    set("XDG_RUNTIME_DIR", (m_root / "run").string());
    set("DORAVIN_AUDIO_DRIVER", "null");
    set("DORAVIN_CLOUD_API_ENDPOINT", origin);
    set("DORAVIN_SIGNIN_ENDPOINT", origin);
  }
  ProgramFolders(const ProgramFolders&) = delete;
  ProgramFolders& operator=(const ProgramFolders&) = delete;
  ~ProgramFolders() {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  const fs::path& root() const noexcept { return m_root; }
  fs::path data() const { return m_root / "data"; }
  void set(const std::string& name, const std::string& value) { m_environment[name] = value; }
  void unset(const std::string& name) { m_environment.erase(name); }
  const std::map<std::string, std::string>& environment() const noexcept { return m_environment; }

  // The first file of the name below the root; empty when there is none.
  fs::path find(const std::string& name) const {
    std::error_code error;
    for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error)) {
      if (it->path().filename() == name) {
        return it->path();
      }
    }
    return {};
  }

private:
  fs::path m_root;
  std::map<std::string, std::string> m_environment;
};

// One run of a program with an environment of its own; its standard and error output go to one
// pipe, read line by line. The destructor stops it (SIGTERM, then SIGKILL).
class ProgramRun {
public:
  ProgramRun(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe2 failed";
      return;
    }
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment) {
      variables.push_back(name + "=" + value);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : variables) {
      envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) {
        _exit(127);
      }
      dup2(pipeEnds[1], STDOUT_FILENO);
      dup2(pipeEnds[1], STDERR_FILENO);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
    if (m_pid < 0) {
      ADD_FAILURE() << "could not start " << arguments[0];
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      (void)waitForExit(std::chrono::seconds(10));
    }
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_output >= 0) {
      close(m_output);
    }
  }

  pid_t pid() const noexcept { return m_pid; }
  void terminate() const {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
    }
  }

  // The exit code once the program ended within `timeout` (scaled); none when it still runs
  // or ended by a signal. Reads its output meanwhile.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(timeout);
    while (m_pid > 0) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        drain(std::chrono::milliseconds(0));
        return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return std::nullopt;
      }
      drain(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  // Whether the program stopped (SIGSTOP) within `timeout` (scaled); false when it ended or still
  // runs. Reads its output meanwhile.
  bool waitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(timeout);
    while (m_pid > 0 && std::chrono::steady_clock::now() <= deadline) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG | WUNTRACED) == m_pid) {
        if (WIFSTOPPED(status)) {
          return true;
        }
        m_pid = -1;
        drain(std::chrono::milliseconds(0));
        return false;
      }
      drain(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Everything the program wrote so far.
  const std::string& output() {
    drain(std::chrono::milliseconds(0));
    return m_text;
  }

private:
  void drain(std::chrono::milliseconds wait) {
    if (m_output < 0) {
      return;
    }
    pollfd entry{m_output, POLLIN, 0};
    int timeout = static_cast<int>(wait.count());
    while (poll(&entry, 1, timeout) > 0) {
      char chunk[4096];
      const ssize_t count = read(m_output, chunk, sizeof chunk);
      if (count <= 0) {
        break;
      }
      m_text.append(chunk, static_cast<std::size_t>(count));
      timeout = 0;
    }
  }

  pid_t m_pid = -1;
  int m_output = -1;
  std::string m_text;
};

}  // namespace qeth::program::testing
