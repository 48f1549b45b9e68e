/*
 * Writes log records to a size-limited file and shifts full files to higher numbers. open checks
 * the folder, hands its descriptor to a new sink and opens the current file; after that sink_it_
 * formats a record, rotates when it would not fit and writes it out. The files are reached by name
 * relative to m_folder, so that descriptor stays open as long as the sink lives. m_size follows
 * the length of the file behind m_file, and openFile sets the two together.
 */
#include "app/LogFileSink.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "fyrne/Assert.h"

namespace qeth::app {
namespace {

// The descriptor of `name` in `folder` for appending when it is a regular file of this user's with
// no other name, made 0600 (and emptied with `truncate`); -1 otherwise. Anything else at the name
// is removed once (unlinkat removes a link itself) and the file made anew.
int openOwnFile(int folder, const std::string& name, bool truncate) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // O_NONBLOCK keeps a planted pipe from holding the open.
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    struct stat info {};
    // The checks read the open descriptor rather than the name, so what was checked is the very
    // file written later.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_nlink == 1) {
      // F_SETFL replaces the status flags: O_APPEND alone keeps the appending and drops O_NONBLOCK
      // again.
      if (((info.st_mode & 07777) == (S_IRUSR | S_IWUSR) || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0) &&
          (!truncate || info.st_size == 0 || ::ftruncate(fd, 0) == 0) && ::fcntl(fd, F_SETFL, O_APPEND) == 0) {
        return fd;
      }
      ::close(fd);
      return -1;
    }
    if (fd >= 0) {
      ::close(fd);
    }
    // Without AT_REMOVEDIR a directory at the name is not removed, and the opening ends with -1.
    if (attempt > 0 || ::unlinkat(folder, name.c_str(), 0) != 0) {
      return -1;
    }
  }
  return -1;
}

}  // namespace

fyrne::Result<std::shared_ptr<LogFileSink>> LogFileSink::open(const std::string& folder, std::string stem,
                                                              std::string extension, std::size_t maxSize,
                                                              std::size_t maxFiles) {
  // rotate starts at maxFiles - 1, which would wrap around for zero.
  FYRNE_ASSERT(maxFiles > 0, "maxFiles");
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return fyrne::Error("Cannot open the folder {}: {}", folder, std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || info.st_uid != ::geteuid()) {
    ::close(descriptor);
    return fyrne::Error("The folder {} is not this user's", folder);
  }
  // The sink owns the descriptor from here on, so the failed return below needs no close of its
  // own.
  std::shared_ptr<LogFileSink> sink(
      new LogFileSink(descriptor, std::move(stem), std::move(extension), maxSize, maxFiles));
  if (!sink->openFile(false)) {
    return fyrne::Error("Cannot open {}/{} for writing", folder, sink->nameOf(0));
  }
  return sink;
}

LogFileSink::LogFileSink(int folder, std::string stem, std::string extension, std::size_t maxSize,
                         std::size_t maxFiles)
    : m_folder(folder),
      m_stem(std::move(stem)),
      m_extension(std::move(extension)),
      m_maxSize(maxSize),
      m_maxFiles(maxFiles) {}

LogFileSink::~LogFileSink() {
  if (m_file >= 0) {
    ::close(m_file);
  }
  ::close(m_folder);
}

std::string LogFileSink::nameOf(std::size_t index) const {
  return index == 0 ? fmt::format("{}.{}", m_stem, m_extension) : fmt::format("{}.{}.{}", m_stem, index, m_extension);
}

bool LogFileSink::openFile(bool truncate) {
  if (m_file >= 0) {
    ::close(m_file);
  }
  m_file = openOwnFile(m_folder, nameOf(0), truncate);
  struct stat info {};
  // A file kept from an earlier run counts with its present length towards the limit.
  m_size = m_file >= 0 && ::fstat(m_file, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return m_file >= 0;
}

// Works from the highest number down, so no file is overwritten before it has moved: with three
// files, number 1 becomes 2, then the current file becomes 1. With one file the loop does nothing
// and the truncation alone starts it afresh.
void LogFileSink::rotate() {
  // rename moves an entry, a link among them, without following it; each target is replaced.
  for (std::size_t index = m_maxFiles - 1; index > 0; --index) {
    struct stat info {};
    const std::string from = nameOf(index - 1);
    if (::fstatat(m_folder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      (void)::renameat(m_folder, from.c_str(), m_folder, nameOf(index).c_str());
    }
  }
  (void)openFile(true);
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  // Without a file the opening is tried again at each record.
  if (m_file < 0 && !openFile(false)) {
    return;
  }
  // An empty file takes a record of any size, since rotating could not make more room. With a
  // limit of 100 and 80 bytes written, a record of 20 still fits and one of 21 rotates.
  if (m_size > 0 && m_size + formatted.size() > m_maxSize) {
    rotate();
    if (m_file < 0) {
      return;
    }
  }
  const char* data = formatted.data();
  std::size_t left = formatted.size();
  while (left > 0) {
    const ssize_t written = ::write(m_file, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    // Counted per write, so m_size stays right when only part of a record gets out.
    m_size += static_cast<std::size_t>(written);
  }
}

}  // namespace qeth::app
