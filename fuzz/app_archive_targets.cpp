// Where the extract step puts a package's archive entries. The first input line is the
// destination folder (a default one when it is no absolute path); the lines after it, up to an
// empty line, are the package's file list from the cloud ("/" at the end marks a folder
// record); the lines after the empty line name the archive's entries ("/" at the end marks a
// folder), or, without an empty line, the file list's names do.
//
// The archive root found over the file list, as a new task finds it, is the top or one folder
// name, and finding it package by package (the list cut in two) gives what the whole list gives.
// The archive, written with the entry names and indexed as the step indexes it, is walked from
// that root: every entry lands strictly inside the destination, its target gives back the
// relative path the protocol records, and its partial file lies beside it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Check.h"
#include "app/actions/Util.h"
#include "app/actions/tasks/ArchiveEntryTarget.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "cloud/model/QvPackageFile.h"
#include "fyrne/Array.h"
#include "fyrne/Path.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/ZipBuilder.h"

namespace {

using qeth::cloud::model::QvPackageFile;
using qeth::cloud::model::QvPackageFileType;

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    lines.push_back(text.substr(0, feed));
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
  }
  return lines;
}

fyrne::Array<QvPackageFile> packageFiles(const std::vector<std::string_view>& names, std::size_t from, std::size_t to) {
  fyrne::Array<QvPackageFile> files;
  for (std::size_t i = from; i < to; ++i) {
    std::string_view name = names[i];
    const bool folder = name.ends_with('/');
    if (folder) {
      name.remove_suffix(1);
    }
    files.push_back({fyrne::Path(name), folder ? QvPackageFileType::kDirectory : QvPackageFileType::kFile, {}, {}});
  }
  return files;
}

// The root over the whole list, checked against the root found over its two halves in turn.
fyrne::Path findArchiveRoot(const std::vector<std::string_view>& names) {
  using qeth::app::actions::getCommonRootPath;
  const fyrne::Path root = getCommonRootPath(packageFiles(names, 0, names.size()), fyrne::Path());
  fuzzing::check(root.valid() && root.isAbsolute() && !root.hasDevice() && root.segmentCount() <= 1);
  if (root.segmentCount() == 1) {
    const std::string_view folder = root.fileName();
    fuzzing::check(!folder.empty() && folder != "." && folder != "..");
  }
  if (names.size() >= 2) {
    const std::size_t half = names.size() / 2;
    const fyrne::Path first = getCommonRootPath(packageFiles(names, 0, half), fyrne::Path());
    fuzzing::check(getCommonRootPath(packageFiles(names, half, names.size()), first) == root);
  }
  return root;
}

void checkEntry(const fyrne::vfs::File& entry, const fyrne::Path& rootPath, const fyrne::Path& destination) {
  fyrne::Path relative;
  const fyrne::Path target = qeth::app::actions::archiveEntryTarget(destination, rootPath, entry.path(), relative);
  fuzzing::check(target.valid() && target.isChildOf(destination));
  fuzzing::check(relative.isRelative() && !relative.empty() && target.relativeTo(destination) == relative);
  const fyrne::Path partial = qeth::app::actions::makePartialFilePath(target);
  fuzzing::check(partial.valid() && partial.parent() == target.parent());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> lines = splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lines.empty()) {
    return 0;
  }
  fyrne::Path destination(lines.front());
  if (!destination.valid() || !destination.isAbsolute()) {
    destination = fyrne::Path("/home/user/Content/Product");
  }
  std::vector<std::string_view> listed(lines.begin() + 1, lines.end());
  std::vector<std::string_view> entryNames = listed;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (listed[i].empty()) {
      entryNames.assign(listed.begin() + static_cast<std::ptrdiff_t>(i) + 1, listed.end());
      listed.resize(i);
      break;
    }
  }
  const fyrne::Path rootPath = findArchiveRoot(listed);

  std::vector<fyrne::vfs::test::CraftedEntry> entries;
  for (std::string_view name : entryNames) {
    entries.push_back(fyrne::vfs::test::entry(std::string(name)));
  }
  const std::string archiveBytes = fyrne::vfs::test::craftZip(entries);
  auto memory =
      fyrne::vfs::EmbeddedFileSystem::makeShared(std::make_unique<fyrne::vfs::EmbeddedFileSystem>("mem"));
  memory->addFile(fyrne::Path("archive.zip"), reinterpret_cast<const std::uint8_t*>(archiveBytes.data()),
                  archiveBytes.size());
  auto archive = fyrne::vfs::ZipFileSystem::create(memory->getFile(fyrne::Path("archive.zip")), nullptr);
  if (!archive->isAvailable()) {
    return 0;
  }
  const fyrne::vfs::File root = archive->getFile(rootPath);
  if (!root.exists() || !root.isDirectory()) {
    return 0;
  }
  std::deque<fyrne::vfs::File> queue{root};
  while (!queue.empty()) {
    std::vector<fyrne::vfs::File> children;
    queue.front().getChildren(children);
    queue.pop_front();
    for (fyrne::vfs::File& child : children) {
      checkEntry(child, root.path(), destination);
      if (child.isDirectory()) {
        queue.push_back(std::move(child));
      }
    }
  }
  return 0;
}
