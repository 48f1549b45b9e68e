#include "app/actions/tasks/ReplacedFiles.h"

#include <cctype>
#include <utility>
#include <vector>

#include "app/actions/tasks/LinkFreePath.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "app/model/ProductTaskError.h"
#include "fyrne/Any.h"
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

fyrne::Error failure(ProductTaskIssue issue, fyrne::Path relatedPath) {
  model::ProductTaskError record;
  record.issues.push_back(issue);
  record.relatedPath = std::move(relatedPath);
  return fyrne::Error(fyrne::Any(std::move(record)));
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

ReplacedFiles::ReplacedFiles(fyrne::Path installPath)
    : m_installPath(std::move(installPath)), m_folder(m_installPath.append(kFolderName)) {}

bool ReplacedFiles::holds(const fyrne::Path& relative) {
  const std::vector<std::string_view> segments = relative.segments();
  return !segments.empty() && equalIgnoringAsciiCase(segments.front(), kFolderName);
}

fyrne::Path ReplacedFiles::kept(const fyrne::Path& relative) const { return m_folder.append("kept").resolve(relative); }

fyrne::Path ReplacedFiles::marker(const fyrne::Path& relative) const {
  return m_folder.append("stays").resolve(relative);
}

bool ReplacedFiles::usable(const fyrne::Path& path) const {
  return path.valid() && path.isChildOf(m_folder) && !nativeFile(m_installPath).isLink() &&
         isReachedWithoutLinks(m_installPath, path);
}

bool ReplacedFiles::isRealFolder(const fyrne::Path& path) const {
  // A link reports itself: it is no directory.
  if (!nativeFile(path).isDirectory() || nativeFile(m_installPath).isLink()) {
    return false;
  }
  return path == m_folder || usable(path);
}

bool ReplacedFiles::protects(const fyrne::Path& relative) const {
  return nativeFile(kept(relative)).exists() || nativeFile(marker(relative)).exists();
}

fyrne::Result<fyrne::Nothing> ReplacedFiles::keep(File& target, const fyrne::Path& relative) const {
  const fyrne::Path aside = kept(relative);
  if (!usable(aside)) {
    return failure(ProductTaskIssue::kFailedToWriteToFile, aside);
  }
  if (!createParent(aside)) {
    return failure(ProductTaskIssue::kFailedToCreateDirectory, aside.parent());
  }
  const fyrne::Result<fyrne::Nothing> moved = target.adapter().moveFile(nativeFile(aside));
  target.refreshAttributes();
  if (!moved) {
    return failure(ProductTaskIssue::kFailedToWriteToFile, aside);
  }
  return fyrne::Nothing{};
}

fyrne::Result<fyrne::Nothing> ReplacedFiles::markStays(const fyrne::Path& relative) const {
  const fyrne::Path path = marker(relative);
  if (!usable(path)) {
    return failure(ProductTaskIssue::kFailedToWriteToFile, path);
  }
  if (!createParent(path)) {
    return failure(ProductTaskIssue::kFailedToCreateDirectory, path.parent());
  }
  if (!nativeFile(path).createFile()) {
    return failure(ProductTaskIssue::kFailedToWriteToFile, path);
  }
  return fyrne::Nothing{};
}

bool ReplacedFiles::restore() const {
  const File keptFolder = nativeFile(m_folder.append("kept"));
  if (!keptFolder.exists()) {
    return true;
  }
  // Nothing goes back through an install folder, or out of a folder of the kept files, that is
  // a link: what such a folder holds is left alone.
  if (!isRealFolder(m_folder) || !isRealFolder(keptFolder.path())) {
    return false;
  }
  std::vector<File> files;
  collectFiles(keptFolder, files);
  bool complete = true;
  for (File& file : files) {
    const fyrne::Path relative = file.path().relativeTo(keptFolder.path());
    const fyrne::Path target = m_installPath.resolve(relative);
    if (!relative.valid() || !target.valid() || holds(relative) || !isReachedWithoutLinks(m_installPath, target) ||
        !markStays(relative) || !createParent(target)) {
      complete = false;
      continue;
    }
    // What an interrupted write left beside the file goes with the task.
    if (File partial = nativeFile(makePartialFilePath(target)); partial.exists() && partial.isFile()) {
      static_cast<void>(partial.adapter().remove());
    }
    if (!file.adapter().moveFile(nativeFile(target))) {
      complete = false;
    }
  }
  return complete;
}

void ReplacedFiles::removeTree(const fyrne::Path& path) const {
  if (!isRealFolder(m_folder) || !isRealFolder(path)) {
    return;
  }
  File folder = nativeFile(path);
  std::vector<File> files;
  collectFiles(folder, files);
  for (File& file : files) {
    static_cast<void>(file.adapter().remove());
  }
  folder.refreshAttributes();
  static_cast<void>(folder.removeDirectory());
}

void ReplacedFiles::removeMarkers() const { removeTree(m_folder.append("stays")); }

void ReplacedFiles::remove() const {
  removeTree(m_folder.append("kept"));
  removeTree(m_folder.append("stays"));
  if (isRealFolder(m_folder)) {
    File folder = nativeFile(m_folder);
    static_cast<void>(folder.removeDirectory());
  }
}

}  // namespace qeth::app::actions
