/*
 * Reads and replaces small text files whole, and runs a helper program with a time limit. A
 * replacement makes the missing folders, writes a temporary file beside the target and renames it
 * over the target as the last step. Failures come back as false or nullopt, with no reason given.
 */
#include "fyrne/platform/DesktopFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

extern char** environ;

namespace fyrne::platform {
namespace {

// Creates each missing folder of `folder` for the user alone.
bool makeFolders(const std::string& folder) {
  // The search starts at 1 so that a leading "/" is not taken as a folder: "/a/b" makes "/a", then
  // "/a/b".
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return false;
    }
    if (slash == std::string::npos) {
      break;
    }
  }
  // mkdir also reports EEXIST for a plain file, so the end result must prove to be a directory.
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  // The last read usually falls short and fails, yet gcount still holds its bytes: a file of 5000
  // bytes arrives as 4096 and 904.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxBytes) {
      return std::nullopt;
    }
  }
  if (in.bad()) {
    return std::nullopt;
  }
  return text;
}

bool replaceTextFile(const std::string& path, std::string_view text) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) {
    return false;
  }
  if (slash > 0 && !makeFolders(path.substr(0, slash))) {
    return false;
  }
  // In the target's own folder, so that the rename stays within one file system; the process id
  // keeps two processes off each other's file.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  // fchmod, not the open mode: the process's umask must not narrow what desktop tools read.
  const bool written = writeAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // Renaming only after the text is synced and closed means a reader finds either the old text or
  // the whole new one.
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool runProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
  if (arguments.empty()) {
    return false;
  }
  std::vector<char*> argv;
  // The pointers lead into `arguments`, which outlives the spawn call.
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // Polled without blocking, so that the deadline can be kept; a child that has already ended
    // counts even when the limit has passed.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (done < 0 && errno != EINTR) {
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace fyrne::platform
