#include "app/actions/tasks/ReplacedFiles.h"

#include <utility>
#include <vector>

#include "app/actions/tasks/PartialFilePath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {
namespace {

using fyrne::vfs::File;

File nativeFile(const fyrne::Path& path) { return fyrne::vfs::NativeFileSystem::instance()->getFile(path); }

// Every file below `folder` (links are not followed), found before any of them moves.
void collectFiles(const File& folder, std::vector<File>& files) {
  std::vector<File> children;
  folder.getChildren(children);
  for (File& child : children) {
    if (child.isDirectory() && !child.isLink()) {
      collectFiles(child, files);
    } else if (child.exists()) {
      files.push_back(std::move(child));
    }
  }
}

fyrne::Result<fyrne::Nothing> createParent(const fyrne::Path& path) {
  File parent = nativeFile(path.parent());
  return parent.createDirectory();
}

}  // namespace

ReplacedFiles::ReplacedFiles(fyrne::Path installPath)
    : m_installPath(std::move(installPath)), m_folder(m_installPath.append(kFolderName)) {}

bool ReplacedFiles::holds(const fyrne::Path& relative) {
  const std::vector<std::string_view> segments = relative.segments();
  return !segments.empty() && segments.front() == kFolderName;
}

fyrne::Path ReplacedFiles::kept(const fyrne::Path& relative) const { return m_folder.append("kept").resolve(relative); }

fyrne::Path ReplacedFiles::marker(const fyrne::Path& relative) const {
  return m_folder.append("stays").resolve(relative);
}

bool ReplacedFiles::protects(const fyrne::Path& relative) const {
  return nativeFile(kept(relative)).exists() || nativeFile(marker(relative)).exists();
}

fyrne::Result<fyrne::Nothing> ReplacedFiles::keep(File& target, const fyrne::Path& relative) const {
  const fyrne::Path aside = kept(relative);
  if (!aside.valid() || !aside.isChildOf(m_folder)) {
    return fyrne::Error("Invalid path");
  }
  if (fyrne::Result<fyrne::Nothing> created = createParent(aside); !created) {
    return created;
  }
  fyrne::Result<fyrne::Nothing> moved = target.adapter().moveFile(nativeFile(aside));
  target.refreshAttributes();
  return moved;
}

fyrne::Result<fyrne::Nothing> ReplacedFiles::markStays(const fyrne::Path& relative) const {
  const fyrne::Path path = marker(relative);
  if (!path.valid() || !path.isChildOf(m_folder)) {
    return fyrne::Error("Invalid path");
  }
  if (fyrne::Result<fyrne::Nothing> created = createParent(path); !created) {
    return created;
  }
  return nativeFile(path).createFile();
}

void ReplacedFiles::restore() const {
  // Nothing goes back through an install folder that became a link.
  if (nativeFile(m_installPath).isLink()) {
    return;
  }
  const File keptFolder = nativeFile(m_folder.append("kept"));
  std::vector<File> files;
  collectFiles(keptFolder, files);
  for (File& file : files) {
    const fyrne::Path relative = file.path().relativeTo(keptFolder.path());
    const fyrne::Path target = m_installPath.resolve(relative);
    if (!relative.valid() || !target.valid() || !target.isChildOf(m_installPath) || holds(relative)) {
      continue;
    }
    if (!markStays(relative) || !createParent(target)) {
      continue;
    }
    // What an interrupted write left beside the file goes with the task.
    if (File partial = nativeFile(makePartialFilePath(target)); partial.exists() && partial.isFile()) {
      static_cast<void>(partial.adapter().remove());
    }
    static_cast<void>(file.adapter().moveFile(nativeFile(target)));
  }
}

void ReplacedFiles::remove() const {
  File folder = nativeFile(m_folder);
  if (!folder.isDirectory() || folder.isLink()) {
    return;
  }
  std::vector<File> files;
  collectFiles(folder, files);
  for (File& file : files) {
    static_cast<void>(file.adapter().remove());
  }
  folder.refreshAttributes();
  static_cast<void>(folder.removeDirectory());
}

}  // namespace qeth::app::actions
