#include "fyrne/vfs/VirtualFileSystem.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "fyrne/Logger.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/vfs/DummyFileSystem.h"
#include "fyrne/vfs/File.h"

namespace fyrne::vfs {

struct VirtualFileSystem::Pimpl {
  using Mount = std::pair<std::string, std::shared_ptr<FileSystem>>;

  // Sorted by name in ascending byte order, names unique.
  std::vector<Mount> mounts;
  mutable CriticalSection lock{LockRank::kFileSystems, "VirtualFileSystem::Pimpl::lock"};
  std::shared_ptr<spdlog::logger> logger = getLogger("vfs.virtual");

  std::vector<Mount>::const_iterator find(std::string_view name) const {
    auto it = std::lower_bound(mounts.begin(), mounts.end(), name,
                               [](const Mount& mount, std::string_view key) { return mount.first < key; });
    return it != mounts.end() && it->first == name ? it : mounts.end();
  }

  // The file system serving `path`: by prefix (a drive letter counts as no prefix), else the
  // first mount claiming it, else the null file system.
  std::shared_ptr<FileSystem> resolve(const Path& path, bool mustExist) const {
    std::scoped_lock guard(lock);
    std::string_view prefix = path.device();
    if (prefix.size() == 1) {
      prefix = {};
    }
    if (auto it = find(prefix); it != mounts.end()) {
      return it->second;
    }
    for (const Mount& mount : mounts) {
      if (mount.second->owns(path, mustExist)) {
        return mount.second;
      }
    }
    return DummyFileSystem::instance();
  }
};

VirtualFileSystem::VirtualFileSystem() : m_pimpl(std::make_unique<Pimpl>()) {}

VirtualFileSystem::~VirtualFileSystem() = default;

void VirtualFileSystem::mount(std::shared_ptr<FileSystem> fileSystem) {
  std::scoped_lock guard(m_pimpl->lock);
  std::string name(fileSystem->getPrefix());
  auto& mounts = m_pimpl->mounts;
  auto it = std::lower_bound(mounts.begin(), mounts.end(), name,
                             [](const Pimpl::Mount& mount, const std::string& key) { return mount.first < key; });
  if (it == mounts.end() || it->first != name) {
    it = mounts.insert(it, Pimpl::Mount{name, nullptr});
  }
  m_pimpl->logger->debug("Mounted file system \"{}\"", name);
  it->second = std::move(fileSystem);
}

bool VirtualFileSystem::owns(const Path& path, bool mustExist) const {
  return m_pimpl->resolve(path, mustExist)->owns(path, mustExist);
}

File VirtualFileSystem::getFile(const Path& path) { return m_pimpl->resolve(path, false)->getFile(path); }

File VirtualFileSystem::getFile(Path&& path) {
  auto fileSystem = m_pimpl->resolve(path, false);
  return fileSystem->getFile(std::move(path));
}

Path VirtualFileSystem::getSystemPath(const Path& path, SystemPathKind kind) const {
  return m_pimpl->resolve(path, false)->getSystemPath(path, kind);
}

std::vector<Path> VirtualFileSystem::getRoots() const {
  std::scoped_lock guard(m_pimpl->lock);
  std::vector<Path> roots;
  for (const auto& mount : m_pimpl->mounts) {
    auto more = mount.second->getRoots();
    roots.insert(roots.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return roots;
}

Result<File> VirtualFileSystem::getTempFile(const Path& directory) {
  // A path made of the prefix alone has no prefix itself, so this reaches the mount under the
  // empty name whatever file system serves `directory`.
  const Path prefixOnly(directory.device());
  return m_pimpl->resolve(prefixOnly, false)->getTempFile(directory);
}

}  // namespace fyrne::vfs
