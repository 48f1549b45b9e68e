#pragma once

#include <string_view>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"

namespace fyrne::vfs {
class File;
}

namespace qeth::app::actions {

// What a task's extraction found in place in the install folder and must give back should the
// task fail or be cancelled: a hidden folder ".replaced-files" inside the install folder (on its
// file system, so that files go in and out by one rename each) with
//   "kept/<path>"   the content that <path> had before the task replaced it;
//   "stays/<path>"  an empty marker: <path> was in place before the task and returns as it is.
// The extraction fills it, a clean-up after a rollback moves the kept files back, and either
// clean-up removes it at the end; a kept file that could not go back is never removed. Nothing
// goes in or out through a folder of it, or of the install folder, that is a symbolic link.
// Paths are relative to the install folder.
class ReplacedFiles {
public:
  static constexpr std::string_view kFolderName = ".replaced-files";

  explicit ReplacedFiles(fyrne::Path installPath);

  const fyrne::Path& folder() const noexcept { return m_folder; }
  // Whether the relative path lies inside the folder itself, where no product file may go. The
  // name is compared without regard to ASCII case, as a volume that ignores case compares it.
  static bool holds(const fyrne::Path& relative);
  // Whether the path's state before the task is known here: kept or marked as staying.
  bool protects(const fyrne::Path& relative) const;
  // Moves `target` (the file at `relative`) aside into "kept", which must not hold it yet. A
  // failure carries a ProductTaskError that names the folder that could not be made or the
  // place the file could not be moved to.
  fyrne::Result<fyrne::Nothing> keep(fyrne::vfs::File& target, const fyrne::Path& relative) const;
  // Marks the file at `relative` as one that stays; fails as `keep` does.
  fyrne::Result<fyrne::Nothing> markStays(const fyrne::Path& relative) const;
  // Moves every kept file back over what the task put at its place, each marked as staying
  // first, so that a clean-up run again after an interruption leaves it. Whether every kept
  // file is back; one that cannot go back stays kept (its place keeps what the task put there).
  bool restore() const;
  // Removes the markers; best effort.
  void removeMarkers() const;
  // Removes the folder with everything in it, kept files included; best effort.
  void remove() const;

private:
  fyrne::Path kept(const fyrne::Path& relative) const;
  fyrne::Path marker(const fyrne::Path& relative) const;
  // Whether `path` inside the folder can be used: below it, and reached without links.
  bool usable(const fyrne::Path& path) const;
  // Whether `path` (the folder or a folder inside it) is a folder, and no link, reached without
  // links.
  bool isRealFolder(const fyrne::Path& path) const;
  void removeTree(const fyrne::Path& folder) const;

  fyrne::Path m_installPath;
  fyrne::Path m_folder;
};

}  // namespace qeth::app::actions
