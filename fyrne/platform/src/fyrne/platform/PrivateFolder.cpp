#include "fyrne/platform/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/platform/PrivateGroup.h"
#include "fyrne/platform/UserFolders.h"

namespace fyrne::platform {
namespace {

constexpr const char* kPickAnother = ": pick a folder only you can change";
// As many links as the kernel follows on one path.
constexpr int kMaxLinks = 40;

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

std::string joined(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names of `path` from its last to its first, so that the next one to walk is at the back.
std::vector<std::string> namesFromTheEnd(const std::string& path) {
  std::vector<std::string> names;
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) {
      names.push_back(path.substr(start, end - start));
    }
    if (slash == std::string::npos) {
      break;
    }
    end = slash;
  }
  return names;
}

// Whether the entry at `path` has an access ACL beyond its mode: its group bits are then the
// mask of what named users and groups may do. One that cannot be read counts as having one.
bool hasExtendedAcl(const std::string& path) {
  if (::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) {
    return true;
  }
  return errno != ENODATA && errno != ENOTSUP;
}

// One directory on the way to a folder, reached without a link.
struct Step {
  std::string path;
  struct stat status {};
  bool othersReach = true;  // every directory above lets another user through
};

// The check of the directories on the way to one folder: each name is looked up in the
// directory the walk stands in, a link's target walked name by name from where the link lies
// (or from "/"), so every directory that takes part in finding the folder is judged.
class Walk {
public:
  explicit Walk(const std::string& folder) { m_problem = walk(folder); }

  const std::string& problem() const { return m_problem; }
  // The folder, when there is no problem.
  const Step& folder() const { return m_steps.back(); }

  // Whether a user other than this one may write in the folder.
  bool othersCanWriteFolder() {
    const Step& here = folder();
    return here.status.st_uid != ::geteuid() || (here.othersReach && othersGet(here, S_IWGRP, S_IWOTH));
  }

private:
  // Whether the permission `groupBit` / `otherBit` of the directory reaches a user other than
  // this one: its other users, or its group unless that is this user's private group and no
  // ACL names anyone else.
  bool othersGet(const Step& step, mode_t groupBit, mode_t otherBit) {
    const mode_t mode = step.status.st_mode;
    if ((mode & otherBit) != 0) {
      return true;
    }
    if ((mode & groupBit) == 0) {
      return false;
    }
    if (hasExtendedAcl(step.path)) {
      return true;
    }
    const gid_t group = step.status.st_gid;
    auto known = m_privateGroups.find(group);
    if (known == m_privateGroups.end()) {
      known = m_privateGroups.emplace(group, isPrivateGroup(group)).first;
    }
    return !known->second;
  }

  // Why someone else could rename an entry in the directory `step`, empty when no one can: a
  // sticky directory keeps others from renaming what is not theirs.
  std::string judge(const Step& step) {
    if (step.othersReach && (step.status.st_mode & S_ISVTX) == 0 && othersGet(step, S_IWGRP, S_IWOTH)) {
      return "Others can rename files in " + step.path + kPickAnother;
    }
    return {};
  }

  // The directory `path` below the last step, with `status` read without following a link.
  std::string enter(const std::string& path, const struct stat& status) {
    Step& above = m_steps.back();
    const bool othersReach = above.othersReach && othersGet(above, S_IXGRP, S_IXOTH);
    Step next{path, status, othersReach};
    if (std::string problem = judge(next); !problem.empty()) {
      return problem;
    }
    m_steps.push_back(std::move(next));
    return {};
  }

  std::string walk(const std::string& folder) {
    std::string start = folder;
    if (start.front() != '/') {
      const std::string current = currentDirectory();
      if (current.empty()) {
        return "Cannot read the current folder";
      }
      start = joined(current, folder);
    }
    Step root{"/", {}, true};
    if (::lstat("/", &root.status) != 0) {
      return errnoText("Cannot read", "/");
    }
    if (std::string problem = judge(root); !problem.empty()) {
      return problem;
    }
    m_steps.push_back(std::move(root));
    std::vector<std::string> pending = namesFromTheEnd(start);
    int links = 0;
    while (!pending.empty()) {
      const std::string name = std::move(pending.back());
      pending.pop_back();
      if (name == ".") {
        continue;
      }
      if (name == "..") {
        // The directory above was judged on the way down.
        if (m_steps.size() > 1) {
          m_steps.pop_back();
        }
        continue;
      }
      const std::string path = joined(m_steps.back().path, name);
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0) {
        return errnoText("Cannot open", path);
      }
      if (!trustedOwner(status.st_uid)) {
        return path + " belongs to user " + std::to_string(status.st_uid) + kPickAnother;
      }
      if (S_ISLNK(status.st_mode)) {
        if (++links > kMaxLinks) {
          return "Too many links on the way to " + folder;
        }
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
          return errnoText("Cannot read the link", path);
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.front() == '/') {
          m_steps.resize(1);
        }
        // The target's names go before the rest, its first one at the back.
        for (std::string& part : namesFromTheEnd(target)) {
          pending.push_back(std::move(part));
        }
        continue;
      }
      if (!S_ISDIR(status.st_mode)) {
        return path + " is not a folder";
      }
      if (std::string problem = enter(path, status); !problem.empty()) {
        return problem;
      }
    }
    return {};
  }

  std::string m_problem;
  std::vector<Step> m_steps;
  // The answers of isPrivateGroup this walk asked for.
  std::map<gid_t, bool> m_privateGroups;
};

// Why the entry at `path`, read with `status` (a link not followed), cannot be a private folder.
std::string subfolderProblem(const std::string& path, const struct stat& status) {
  if (S_ISLNK(status.st_mode) || !S_ISDIR(status.st_mode)) {
    return path + " is a link or not a folder" + kPickAnother;
  }
  if (status.st_uid != ::geteuid()) {
    return path + " belongs to user " + std::to_string(status.st_uid) + kPickAnother;
  }
  return {};
}

std::string subfolderPath(const std::string& folder) {
  return joined(folder, "fyrne-" + std::to_string(::geteuid()));
}

}  // namespace

bool othersCanWrite(const std::string& folder) {
  if (folder.empty()) {
    return true;
  }
  Walk walk(folder);
  return !walk.problem().empty() || walk.othersCanWriteFolder();
}

std::string renameProblem(const std::string& folder) {
  if (folder.empty()) {
    return "No folder given";
  }
  return Walk(folder).problem();
}

PrivateFolder privateFolderIn(const std::string& folder) {
  if (folder.empty()) {
    return {{}, "No folder to hold a private folder"};
  }
  if (std::string problem = renameProblem(folder); !problem.empty()) {
    return {{}, std::move(problem)};
  }
  const std::string path = subfolderPath(folder);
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
  } else {
    problem = subfolderProblem(path, status);
  }
  if (problem.empty() && (status.st_mode & 07777) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0) {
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
  Walk walk(folder);
  if (!walk.problem().empty()) {
    return {{}, walk.problem()};
  }
  if (!walk.othersCanWriteFolder()) {
    return {folder, {}};
  }
  return privateFolderIn(folder);
}

std::string privateFolderProblem(const std::string& folder) {
  if (folder.empty()) {
    return "No folder given";
  }
  Walk walk(folder);
  if (!walk.problem().empty() || !walk.othersCanWriteFolder()) {
    return walk.problem();
  }
  const std::string path = subfolderPath(folder);
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) {
    return subfolderProblem(path, status);
  }
  if (errno != ENOENT || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return errnoText("Cannot make the folder", path);
  }
  return {};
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
