/*
 * Carries out file operations on the local disk through std::filesystem and, where exact
 * permissions or link handling matter, direct POSIX calls. Each adapter holds one native path and
 * looks at the disk anew for each query, apart from the cached text of that path. Failures come
 * back as errors, nulls or neutral values. Directory listings run through IteratorAdapter, whose
 * clones share one position.
 */
#include "fyrne/vfs/NativeFileAdapter.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <fstream>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/platform/VolumeSpace.h"
#include "fyrne/vfs/detail/StreamCopy.h"

namespace fyrne::vfs {
namespace fs = std::filesystem;

namespace {

constexpr long long kNanosecondsPerSecond = 1000000000;

// The last write time of `path` (following links) in nanoseconds since 1970; 0 when unreadable.
long long readLastWriteTime(const fs::path& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) {
    return 0;
  }
  // 5 seconds and 250 nanoseconds become 5000000250.
  return static_cast<long long>(info.st_mtim.tv_sec) * kNanosecondsPerSecond + info.st_mtim.tv_nsec;
}

// An output stream that writes to an opened descriptor and closes it when it goes.
class DescriptorOutputStream : public std::ostream {
public:
  // The base class is constructed before m_buffer exists, so it starts with a null buffer and its
  // bad bit set. Attaching the buffer in the body also clears that state.
  DescriptorOutputStream(int fd, std::ios::openmode mode) : std::ostream(nullptr), m_buffer(fd, mode) {
    rdbuf(&m_buffer);
  }

private:
  __gnu_cxx::stdio_filebuf<char> m_buffer;
};

// Looks at the entry itself, so a link to a directory doesn't count as one.
bool isDirectoryEntry(const fs::directory_entry& entry) {
  std::error_code error;
  fs::file_status status = entry.symlink_status(error);
  return !error && status.type() == fs::file_type::directory;
}

}  // namespace

NativeFileAdapter::NativeFileAdapter(std::shared_ptr<NativeFileSystem> owner, fs::path nativePath)
    : m_nativePath(std::move(nativePath)), m_owner(std::move(owner)) {}

// A one-letter device is taken as a drive, so "C:/data" becomes "/data". Any other path text is
// passed on unchanged.
fs::path NativeFileAdapter::toNativePath(const Path& path) {
  std::string_view text = path.text();
  if (path.device().size() == 1) {
    text.remove_prefix(2);  // the drive letter and its colon
  }
  return fs::path(text);
}

std::unique_ptr<FileAdapter> NativeFileAdapter::clone() const {
  return std::make_unique<NativeFileAdapter>(m_owner, m_nativePath);
}

FileAttributes NativeFileAdapter::stat() const {
  std::error_code error;
  // The entry's own status: a link is reported as a link, whatever it points to.
  const fs::file_status status = fs::symlink_status(m_nativePath, error);
  const fs::file_type type = status.type();
  // A status that can't be read at all is treated like a missing entry.
  if (type == fs::file_type::none || type == fs::file_type::not_found) {
    return 0;
  }
  // Pipes, sockets and devices match none of the types below and are reported as existing only.
  FileAttributes bits = FileAttribute::kExists;
  if (type == fs::file_type::regular) {
    bits |= FileAttribute::kFile;
  } else if (type == fs::file_type::directory) {
    bits |= FileAttribute::kDirectory;
  } else if (type == fs::file_type::symlink) {
    bits |= FileAttribute::kLink;
  }
  const std::string name = m_nativePath.filename().string();
  // ".git" is hidden, while "." and ".." are not. The empty test guards front(), since a path
  // ending in a slash has no file name.
  if (!name.empty() && name.front() == '.' && name != "." && name != "..") {
    bits |= FileAttribute::kHidden;
  }
  const fs::perms permissions = status.permissions();
  // These three tests read the owner's permission bits, not whether the current process may access
  // the entry.
  if ((permissions & fs::perms::owner_read) != fs::perms::none) {
    bits |= FileAttribute::kReadable;
  }
  if ((permissions & fs::perms::owner_write) != fs::perms::none) {
    bits |= FileAttribute::kWritable;
  }
  if ((permissions & fs::perms::owner_exec) != fs::perms::none) {
    bits |= FileAttribute::kExecutable;
  }
  const fs::path root = m_nativePath.root_path();
  // Holds for "/" and not for "/data"; a relative path has an empty root and is left out by the
  // first test.
  if (!root.empty() && m_nativePath.compare(root) == 0) {
    bits |= FileAttribute::kRootOnly;
  }
  return bits;
}

// Follows links, unlike stat: a link to a regular file reports the size of that file. 0 stands for
// anything that isn't a regular file, ~0 for a size that couldn't be read.
unsigned long long NativeFileAdapter::getSize() const {
  std::error_code error;
  const fs::file_status status = fs::status(m_nativePath, error);
  if (status.type() != fs::file_type::regular) {
    return 0;
  }
  const std::uintmax_t size = fs::file_size(m_nativePath, error);
  return error ? ~0ULL : static_cast<unsigned long long>(size);
}

long long NativeFileAdapter::getLastWriteTime() const { return readLastWriteTime(m_nativePath); }

bool NativeFileAdapter::setLastWriteTime(long long time) {
  if (m_nativePath.empty()) {
    return false;
  }
  // Division truncates toward zero, but utimensat wants nanoseconds from 0 to 999999999. A time of
  // -1 gives 0 seconds and -1 nanoseconds, which the correction turns into -1 seconds and
  // 999999999 nanoseconds.
  long long seconds = time / kNanosecondsPerSecond;
  long long nanoseconds = time % kNanosecondsPerSecond;
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += kNanosecondsPerSecond;
  }
  timespec times[2]{};
  // Leaves the access time as it is; only the second element, the write time, is set. The flags of
  // 0 below make the call follow links, as readLastWriteTime does.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(nanoseconds);
  return ::utimensat(AT_FDCWD, m_nativePath.c_str(), times, 0) == 0;
}

unsigned long long NativeFileAdapter::getFreeSpace() const {
  return platform::volumeSpace(m_nativePath.string()).free;
}

unsigned long long NativeFileAdapter::getTotalSpace() const {
  return platform::volumeSpace(m_nativePath.string()).total;
}

unsigned long long NativeFileAdapter::getUsableSpace() const {
  return platform::volumeSpace(m_nativePath.string()).usable;
}

// The text is made once and kept, because the returned view needs storage behind it; the view must
// not outlive this adapter.
std::optional<std::string_view> NativeFileAdapter::getNativePath() const {
  if (!m_nativePathText) {
    m_nativePathText = m_nativePath.string();
  }
  return std::string_view(*m_nativePathText);
}

Result<Nothing> NativeFileAdapter::createDirectories() {
  std::error_code error;
  fs::create_directories(m_nativePath, error);
  if (error) {
    return Error(error.message());
  }
  return Nothing{};
}

// Only directories created here get the restricted mode; one that already exists keeps its
// permissions.
Result<Nothing> NativeFileAdapter::createOwnerOnlyDirectories() {
  // The missing tail of the path, innermost first.
  std::vector<fs::path> missing;
  std::error_code error;
  // Climbs until something exists. For "/a/b/c" with only "/a" present, the list becomes "/a/b/c",
  // "/a/b", and the loop below creates it from the back, so each parent exists before its child.
  for (fs::path current = m_nativePath; !current.empty() && !fs::exists(current, error);
       current = current.parent_path()) {
    missing.push_back(current);
    // The root is its own parent, so without this stop the climb would never end.
    if (current == current.parent_path()) {
      break;
    }
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST is accepted because another process may have created the same directory since the
    // climb.
    if (::mkdir(it->c_str(), S_IRWXU) != 0 && errno != EEXIST) {
      return Error(std::error_code(errno, std::generic_category()).message());
    }
    // The umask may have taken bits away; the mode is exactly the owner's three.
    if (::chmod(it->c_str(), S_IRWXU) != 0) {
      return Error(std::error_code(errno, std::generic_category()).message());
    }
  }
  // Catches the case where the path, or what EEXIST stood for, is a file.
  if (!fs::is_directory(m_nativePath, error)) {
    return Error("Not a directory");
  }
  return Nothing{};
}

// A target path without a device is taken as native and copied by the system, which fails if the
// target exists; File::copyTo removes it beforehand. Any other target receives the bytes through
// streams.
Result<Nothing> NativeFileAdapter::copyFile(File target) {
  if (target.path().device().empty()) {
    std::error_code error;
    fs::copy_file(m_nativePath, toNativePath(target.path()), fs::copy_options::none, error);
    if (error) {
      return Error(error.message());
    }
    return Nothing{};
  }
  return detail::copyToFile(openInputStream(), target);
}

// Works only between two native adapters. The rename replaces an existing target file, which
// File::write relies on, and fails when the two paths lie on different file systems.
Result<Nothing> NativeFileAdapter::moveFile(File target) {
  const auto* targetAdapter = dynamic_cast<const NativeFileAdapter*>(&target.adapter());
  if (targetAdapter == nullptr) {
    return Error("Not supported");
  }
  std::error_code error;
  fs::rename(m_nativePath, targetAdapter->nativePath(), error);
  if (error) {
    return Error(error.message());
  }
  return Nothing{};
}

// A missing path is a success, since fs::remove reports no error for it. A link is removed itself,
// not what it points to, and a directory only if it is empty.
Result<Nothing> NativeFileAdapter::remove() {
  std::error_code error;
  fs::remove(m_nativePath, error);
  if (error) {
    return Error(error.message());
  }
  return Nothing{};
}

// The result is never null; a failed open shows only in the stream's state, which callers have to
// test.
std::unique_ptr<std::istream> NativeFileAdapter::openInputStream() const {
  return std::make_unique<std::ifstream>(m_nativePath, std::ios::in | std::ios::binary);
}

std::unique_ptr<std::ostream> NativeFileAdapter::openOutputStream(bool append) {
  const auto mode = std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc);
  return std::make_unique<std::ofstream>(m_nativePath, mode);
}

// Opens without truncating, so nothing is altered until the opened file has been examined. The
// checks work on the descriptor and not on the path, so they concern the very file that will be
// written. Any failure gives null.
std::unique_ptr<std::ostream> NativeFileAdapter::openOwnerOnlyOutputStream(bool append) {
  // O_NONBLOCK keeps a planted pipe from holding the open; it is refused below.
  const int fd = ::open(m_nativePath.c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0),
                        S_IRUSR | S_IWUSR);
  if (fd < 0) {
    return nullptr;
  }
  // The order of the chain matters: type and owner are established before the mode or the content
  // is changed. The mask 07777 also covers the set-id and sticky bits, so anything but plain owner
  // read and write gets reset. The final fcntl clears O_NONBLOCK, which was needed only for the
  // open, and keeps O_APPEND if asked for.
  struct stat info {};
  // An empty file is not truncated: on ext4 a truncation to zero makes the close write back
  // every byte written since, and the writer waits for it (as with O_TRUNC, which on a file
  // the open has just made truncates nothing).
  const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                       ((info.st_mode & 07777) == (S_IRUSR | S_IWUSR) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0) &&
                       (append || info.st_size == 0 || ::ftruncate(fd, 0) == 0) &&
                       ::fcntl(fd, F_SETFL, append ? O_APPEND : 0) == 0;
  // No stream owns the descriptor yet, so it has to be closed by hand.
  if (!trusted) {
    ::close(fd);
    return nullptr;
  }
  // No truncation flag is passed, because the content has already been dealt with above.
  const auto mode = std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::openmode{});
  return std::make_unique<DescriptorOutputStream>(fd, mode);
}

// O_EXCL makes the call fail if anything has this name, even a dangling link, so an existing file
// is never taken over.
Result<Nothing> NativeFileAdapter::createOwnerOnlyFile() {
  const int fd = ::open(m_nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    return Error(std::error_code(errno, std::generic_category()).message());
  }
  // The process's umask may have taken bits away; the mode is exactly owner read and write.
  const bool restricted = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  // Closing and removing can overwrite errno, so the reason for the failure is saved first.
  const int savedErrno = errno;
  ::close(fd);
  if (!restricted) {
    std::error_code ignored;
    // A file whose mode couldn't be set is not left behind.
    fs::remove(m_nativePath, ignored);
    return Error(std::error_code(savedErrno, std::generic_category()).message());
  }
  return Nothing{};
}

void NativeFileAdapter::forEachChild(const ChildCallback& callback) const {
  std::error_code error;
  fs::directory_iterator entries(m_nativePath, error);
  if (error) {
    m_owner->logger()->debug("Failed to list {}: {}", m_nativePath.string(), error.message());
    return;
  }
  // Every failure ends the listing silently; the calls made so far stand.
  while (entries != fs::directory_iterator()) {
    const fs::directory_entry& entry = *entries;
    const fs::file_status status = entry.symlink_status(error);
    // An entry that vanished since it was listed, or whose type is unknown, doesn't end the
    // listing; it is passed on as a non-directory.
    if (error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown) {
      return;
    }
    callback(entry.path().filename().string(), !error && status.type() == fs::file_type::directory);
    entries.increment(error);
    if (error) {
      return;
    }
  }
}

std::unique_ptr<FileIteratorAdapter> NativeFileAdapter::getChildIterator() const {
  std::error_code error;
  fs::directory_iterator entries(m_nativePath, error);
  if (error) {
    return nullptr;
  }
  return std::make_unique<IteratorAdapter>(m_owner, std::move(entries), m_nativePath);
}

NativeFileAdapter::IteratorAdapter::IteratorAdapter(std::shared_ptr<NativeFileSystem> owner,
                                                    fs::directory_iterator entries, fs::path directory)
    : IteratorAdapter(std::move(owner), std::make_shared<Enumeration>(Enumeration{std::move(entries), {}}),
                      std::move(directory)) {
  // Loads the name of the first entry. The delegated constructor skips this because clones join an
  // enumeration whose name is already set.
  refresh();
}

NativeFileAdapter::IteratorAdapter::IteratorAdapter(std::shared_ptr<NativeFileSystem> owner,
                                                    std::shared_ptr<Enumeration> enumeration,
                                                    fs::path directory)
    : m_owner(std::move(owner)), m_enumeration(std::move(enumeration)), m_directory(std::move(directory)) {}

// The clone shares the enumeration, so advancing either one moves both, name included. Code that
// needs an independent walk has to ask for a new iterator.
std::unique_ptr<FileIteratorAdapter> NativeFileAdapter::IteratorAdapter::clone() const {
  return std::unique_ptr<FileIteratorAdapter>(new IteratorAdapter(m_owner, m_enumeration, m_directory));
}

void NativeFileAdapter::IteratorAdapter::refresh() {
  FYRNE_ASSERT(m_enumeration != nullptr, "IteratorAdapter::refresh called on invalid iterator");
  if (!isValid()) {
    m_enumeration->name.clear();
    return;
  }
  // Reading the name can throw, for example when memory runs out; the listing then ends instead of
  // letting the exception out.
  try {
    m_enumeration->name = m_enumeration->entries->path().filename().string();
  } catch (...) {
    end();
  }
}

void NativeFileAdapter::IteratorAdapter::end() {
  // A default-constructed directory_iterator is the end marker that isValid compares with.
  m_enumeration->entries = fs::directory_iterator();
  m_enumeration->name.clear();
}

void NativeFileAdapter::IteratorAdapter::advance() {
  if (!isValid()) {
    return;
  }
  std::error_code error;
  m_enumeration->entries.increment(error);
  // A failed step ends the listing as if there were no more entries; the refresh that follows then
  // only clears the name.
  if (error) {
    end();
  }
  refresh();
}

bool NativeFileAdapter::IteratorAdapter::isDirectory() const {
  return isValid() && isDirectoryEntry(*m_enumeration->entries);
}

// Follows links, while isDirectory doesn't: for a link this is the time of what it points to. A
// finished iterator gives 0.
long long NativeFileAdapter::IteratorAdapter::getLastWriteTime() const {
  return isValid() ? readLastWriteTime(m_enumeration->entries->path()) : 0;
}

bool NativeFileAdapter::IteratorAdapter::isValid() const {
  return m_enumeration->entries != fs::directory_iterator();
}

}  // namespace fyrne::vfs
