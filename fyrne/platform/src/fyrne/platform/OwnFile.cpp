#include "fyrne/platform/OwnFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace fyrne::platform {

EntryTrust entryTrust(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return EntryTrust::kMissing;
  }
  if (S_ISLNK(status.st_mode)) {
    return EntryTrust::kLink;
  }
  if (S_ISDIR(status.st_mode)) {
    return EntryTrust::kDirectory;
  }
  if (!S_ISREG(status.st_mode)) {
    return EntryTrust::kSpecial;
  }
  return status.st_uid == ::geteuid() ? EntryTrust::kOwnFile : EntryTrust::kOthersFile;
}

std::string_view describeEntryTrust(EntryTrust trust) {
  switch (trust) {
    case EntryTrust::kMissing: return "missing";
    case EntryTrust::kOwnFile: return "this user's file";
    case EntryTrust::kLink: return "a link";
    case EntryTrust::kDirectory: return "a directory";
    case EntryTrust::kOthersFile: return "another user's file";
    case EntryTrust::kSpecial: return "a device, pipe or socket";
  }
  return "unknown";
}

std::string setAsideEntry(const std::string& path) {
  const EntryTrust trust = entryTrust(path);
  if (trust == EntryTrust::kMissing) {
    return {};
  }
  if (trust != EntryTrust::kDirectory) {
    // unlink removes a link itself, never what it points to.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return std::strerror(errno);
    }
    return {};
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::random_device random;
  char tag[17];
  std::snprintf(tag, sizeof tag, "%08x%08x", static_cast<unsigned>(random()), static_cast<unsigned>(random()));
  const std::string aside = folder + "." + name + "." + tag + ".set-aside";
  // rename does not follow a link at either end; an existing target name is not replaced
  // unless it is an empty directory, which no one but this call makes under a random name.
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace fyrne::platform
