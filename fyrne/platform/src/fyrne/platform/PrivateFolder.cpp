#include "fyrne/platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fyrne::platform {
namespace {

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool othersCanWrite(const std::string& folder) {
  struct stat status {};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0) {
    return true;
  }
  return status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

PrivateFolder privateFolderIn(const std::string& folder) {
  if (folder.empty()) {
    return {{}, "no folder to hold a private folder"};
  }
  std::string path = folder;
  if (path.back() != '/') {
    path.push_back('/');
  }
  path += "fyrne-" + std::to_string(::geteuid());
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    return {{}, errnoText("cannot create", path)};
  }
  // Opened without following a link, so that what is checked is what is narrowed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return {{}, errnoText("cannot open", path) + " (a link or not a directory)"};
  }
  struct stat status {};
  std::string problem;
  if (::fstat(fd, &status) != 0) {
    problem = errnoText("cannot read", path);
  } else if (!S_ISDIR(status.st_mode)) {
    problem = path + " is not a directory";
  } else if (status.st_uid != ::geteuid()) {
    problem = path + " belongs to user " + std::to_string(status.st_uid);
  } else if ((status.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0) {
    problem = errnoText("cannot narrow", path);
  }
  ::close(fd);
  if (!problem.empty()) {
    return {{}, problem};
  }
  return {path, {}};
}

PrivateFolder privateFolderFor(const std::string& folder) {
  if (!folder.empty() && !othersCanWrite(folder)) {
    return {folder, {}};
  }
  return privateFolderIn(folder);
}

}  // namespace fyrne::platform
