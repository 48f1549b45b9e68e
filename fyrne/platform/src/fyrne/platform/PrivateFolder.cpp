#include "fyrne/platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "fyrne/platform/UserFolders.h"

namespace fyrne::platform {
namespace {

constexpr const char* kPickAnother = ": pick a folder only you can change";

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The renameProblem check of one absolute path, each entry taken as it stands (a link is not
// followed, its folder is).
std::string walkProblem(const std::string& path) {
  std::string prefix = "/";
  struct stat status {};
  if (::stat(prefix.c_str(), &status) != 0) {
    return errnoText("Cannot read", prefix);
  }
  std::size_t start = 1;
  for (;;) {
    // `prefix` is a directory: who may change the names in it.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0) {
      return "Others can rename files in " + prefix + kPickAnother;
    }
    while (start < path.size() && path[start] == '/') {
      ++start;
    }
    if (start >= path.size()) {
      return {};
    }
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    start = end;
    if (name == ".") {
      continue;
    }
    if (prefix.back() != '/') {
      prefix.push_back('/');
    }
    prefix += name;
    if (::lstat(prefix.c_str(), &status) != 0) {
      return errnoText("Cannot open", prefix);
    }
    if (!trustedOwner(status.st_uid)) {
      return prefix + " belongs to user " + std::to_string(status.st_uid) + kPickAnother;
    }
    if (::stat(prefix.c_str(), &status) != 0) {
      return errnoText("Cannot open", prefix);
    }
    if (!S_ISDIR(status.st_mode)) {
      return prefix + " is not a folder";
    }
  }
}

}  // namespace

bool othersCanWrite(const std::string& folder) {
  struct stat status {};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0) {
    return true;
  }
  return status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string renameProblem(const std::string& folder) {
  if (folder.empty()) {
    return "No folder given";
  }
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  if (real == nullptr) {
    return errnoText("Cannot open", folder);
  }
  // A step up names what the link before it leads to: only the resolved path tells.
  const bool stepsUp = ("/" + folder + "/").find("/../") != std::string::npos;
  if (folder.front() == '/' && !stepsUp) {
    if (std::string problem = walkProblem(folder); !problem.empty()) {
      return problem;
    }
  }
  return walkProblem(real.get());
}

PrivateFolder privateFolderIn(const std::string& folder) {
  if (folder.empty()) {
    return {{}, "No folder to hold a private folder"};
  }
  if (std::string problem = renameProblem(folder); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  std::string path = folder;
  if (path.back() != '/') {
    path.push_back('/');
  }
  path += "fyrne-" + std::to_string(::geteuid());
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    return {{}, errnoText("Cannot make the folder", path)};
  }
  // Opened without following a link, so that what is checked is what is narrowed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return {{}, path + " is a link or not a folder" + kPickAnother};
  }
  struct stat status {};
  std::string problem;
  if (::fstat(fd, &status) != 0) {
    problem = errnoText("Cannot read", path);
  } else if (!S_ISDIR(status.st_mode)) {
    problem = path + " is not a folder";
  } else if (status.st_uid != ::geteuid()) {
    problem = path + " belongs to user " + std::to_string(status.st_uid) + kPickAnother;
  } else if ((status.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0) {
    problem = errnoText("Cannot narrow", path);
  }
  ::close(fd);
  if (!problem.empty()) {
    return {{}, problem};
  }
  return {path, {}};
}

PrivateFolder privateFolderFor(const std::string& folder) {
  if (folder.empty()) {
    return {{}, "No folder given"};
  }
  if (std::string problem = renameProblem(folder); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  if (!othersCanWrite(folder)) {
    return {folder, {}};
  }
  return privateFolderIn(folder);
}

PrivateFolder ownTemporaryFolder() {
  const std::string cache = userCacheDirectory();
  PrivateFolder own{{}, "No cache folder"};
  if (!cache.empty() && cache.front() == '/') {
    if (::mkdir(cache.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
      own.problem = errnoText("Cannot make the folder", cache);
    } else {
      own = privateFolderIn(cache);
    }
  }
  if (!own.path.empty()) {
    return own;
  }
  PrivateFolder shared = privateFolderIn(tempDirectory());
  if (shared.path.empty()) {
    shared.problem = own.problem + "; " + shared.problem;
  }
  return shared;
}

}  // namespace fyrne::platform
