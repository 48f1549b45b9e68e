/*
 * Turns paths into native files and looks up the folders, root and temporary names of the machine.
 * File requests and private folder queries first pass through owns, and accepted paths are
 * converted by NativeFileAdapter::toNativePath. Folder lookups ask the platform functions, and an
 * empty answer becomes an invalid Path that callers have to test. Each adapter made by getFile
 * shares ownership of this object, so it must itself be held by a shared_ptr.
 */
#include "fyrne/vfs/NativeFileSystem.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "fyrne/Logger.h"
#include "fyrne/Random.h"
#include "fyrne/platform/PrivateFolder.h"
#include "fyrne/platform/Process.h"
#include "fyrne/platform/UserFolders.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileAdapter.h"

namespace fyrne::vfs {
namespace {

Path pathOrInvalid(const std::string& text) { return text.empty() ? Path() : Path(text); }

}  // namespace

NativeFileSystem::NativeFileSystem() : m_logger(getLogger("vfs.native")) {}

NativeFileSystem::~NativeFileSystem() = default;

// getFile calls shared_from_this, which throws std::bad_weak_ptr on an object that no shared_ptr
// owns, so the instance is wrapped as soon as it is made.
std::shared_ptr<NativeFileSystem> NativeFileSystem::create() {
  return std::shared_ptr<NativeFileSystem>(new NativeFileSystem());
}

const std::shared_ptr<NativeFileSystem>& NativeFileSystem::instance() {
  // Built on the first call; C++ runs this initialisation once even when several threads arrive
  // together.
  static const std::shared_ptr<NativeFileSystem> shared = create();
  return shared;
}

bool NativeFileSystem::isLongPathsEnabled() { return platform::longPathsEnabled(); }

// Ownership is decided by the device prefix: none or a single letter such as "C" is native, while
// a longer one such as "mem" is refused. The disk is touched only with `mustExist`.
bool NativeFileSystem::owns(const Path& path, bool mustExist) const {
  if (path.device().size() > 1) {
    return false;
  }
  if (!mustExist) {
    return true;
  }
  // The adapter lives just for this one stat, so it gets no owner. As stat reads the entry itself,
  // a link whose target is missing still counts as existing.
  NativeFileAdapter adapter(nullptr, NativeFileAdapter::toNativePath(path));
  return (adapter.stat() & FileAttribute::kExists) != 0;
}

File NativeFileSystem::getFile(const Path& path) {
  if (!owns(path, false)) {
    return File::invalid();
  }
  return File(std::make_unique<NativeFileAdapter>(shared_from_this(), NativeFileAdapter::toNativePath(path)), path);
}

File NativeFileSystem::getFile(Path&& path) {
  if (!owns(path, false)) {
    return File::invalid();
  }
  // The native path is taken before `path` is moved from; inside one call expression the two
  // arguments could be evaluated in either order.
  auto adapter = std::make_unique<NativeFileAdapter>(shared_from_this(), NativeFileAdapter::toNativePath(path));
  return File(std::move(adapter), std::move(path));
}

Path NativeFileSystem::getSystemPath(const Path& path, SystemPathKind kind) const {
  // The answer depends on `kind` alone.
  static_cast<void>(path);
  switch (kind) {
    case SystemPathKind::kCurrentDirectory: return pathOrInvalid(platform::currentDirectory());
    case SystemPathKind::kTempDirectory: {
      // Always a subfolder, also where the folder that holds it is the user's: the default is
      // a folder of the user's alone wherever it lies.
      const platform::PrivateFolder own = platform::ownTemporaryFolder();
      if (own.path.empty()) {
        m_logger->warn("No temporary folder of the user's: {}", own.problem);
        return Path();
      }
      return Path(own.path);
    }
    case SystemPathKind::kExecutable: return pathOrInvalid(platform::executablePath());
    case SystemPathKind::kUserProfile: return pathOrInvalid(platform::userProfileDirectory());
    case SystemPathKind::kLocalAppData: return pathOrInvalid(platform::localAppDataDirectory());
    case SystemPathKind::kDocuments: return pathOrInvalid(platform::documentsDirectory());
  }
  return Path();
}

Result<Path> NativeFileSystem::getPrivateFolder(const Path& folder) const {
  if (!folder.valid() || !owns(folder, false)) {
    return Error("Not a native folder");
  }
  return checkedPrivateFolder(folder, platform::privateFolderFor(NativeFileAdapter::toNativePath(folder).string()));
}

std::string NativeFileSystem::privateFolderProblem(const Path& folder) const {
  if (!folder.valid() || !owns(folder, false)) {
    return "Not a native folder";
  }
  return platform::privateFolderProblem(NativeFileAdapter::toNativePath(folder).string());
}

Result<Path> NativeFileSystem::checkedPrivateFolder(const Path& folder, const platform::PrivateFolder& found) const {
  if (found.path.empty()) {
    m_logger->warn("No private folder in {}: {}", folder, found.problem);
    // The text is passed as an argument, not as the format string, so braces in it are not read as
    // placeholders.
    return Error("{}", found.problem);
  }
  return Path(found.path);
}

std::vector<Path> NativeFileSystem::getRoots() const { return {Path("/")}; }

// Composes a name and creates nothing on disk. A directory that is invalid, foreign or not a
// directory is no error: the user's temporary folder takes its place, and the call fails when that
// is missing too.
Result<File> NativeFileSystem::getTempFile(const Path& directory) {
  Path folder;
  if (directory.valid() && owns(directory, false)) {
    // The empty relative path is the current directory. Links are followed: a linked folder
    // holds its files on the volume of the folder it points to.
    std::error_code error;
    const auto native = NativeFileAdapter::toNativePath(directory);
    // With an error_code the check returns false instead of throwing, so a folder that cannot be
    // examined leads to the fallback.
    if (native.empty() || std::filesystem::is_directory(native, error)) {
      folder = directory;
    }
  }
  if (!folder.valid()) {
    folder = getSystemPath(SystemPathKind::kTempDirectory);
    if (!folder.valid()) {
      return Error("Failed to get temp directory path");
    }
  }
  // The instance's address keeps names of different instances apart.
  const auto instanceId = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this));
  // Both parts are joined without a separator: the random name "ab" and the address 4096 give
  // "ab4096".
  return getFile(folder.append(fmt::format("{}{}", generateRandomName(), instanceId)));
}

}  // namespace fyrne::vfs
