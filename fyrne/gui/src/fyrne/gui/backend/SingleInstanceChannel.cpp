#include "fyrne/gui/backend/SingleInstanceChannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "fyrne/Any.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/UrlScheme.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/platform/Process.h"
#include "fyrne/platform/UserFolders.h"

namespace fyrne::gui::backend {

namespace ipc = boost::interprocess;

struct SingleInstanceChannel::MessageQueue {
  explicit MessageQueue(const char* name)
      : queue(ipc::open_or_create, name, kMaxMessages, kMaxMessageSize, ipc::permissions(0600)) {}
  ipc::message_queue queue;
};

namespace {

constexpr unsigned kOwnerOnly = 0600;

// The runtime folder when the session has one (only the user can enter it), so the name needs
// no user id there; else the temporary folder, shared by all users, with the id in the name.
Path lockFileLocation(std::uint32_t hash) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    return Path(std::string(runtime)).getRelative(fmt::format("flck{}", hash));
  }
  return Path(platform::tempDirectory()).getRelative(fmt::format("flck{}-{}", hash, getuid()));
}

// The queue has the lock's scope. The lock of a session with a runtime folder lies in that
// folder, so the folder is part of the queue's name too: first instances of two sessions (each
// holding its own lock) never read each other's hand-overs from one shared queue.
std::string queueNameFor(std::uint32_t hash) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    return fmt::format("fmq{}-{}-{}", hash, getuid(), SingleInstanceChannel::nameHash(runtime));
  }
  return fmt::format("fmq{}-{}", hash, getuid());
}

// Where the queue's shared memory shows up; checked so that a queue another user planted under
// the name is not used.
bool queueOwnedByUser(const std::string& name) {
  struct stat status {};
  if (stat(("/dev/shm/" + name).c_str(), &status) != 0) {
    return true;  // not a file system the process can see; the creation's permissions hold
  }
  return S_ISREG(status.st_mode) && status.st_uid == getuid() && (status.st_mode & 077) == 0;
}

}  // namespace

std::uint32_t SingleInstanceChannel::nameHash(std::string_view appId) noexcept {
  std::uint32_t hash = 0x811c9dc5U;
  for (const char byte : appId) {
    hash ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
    hash *= 16777619U;
  }
  return hash;
}

SingleInstanceChannel::SingleInstanceChannel(const char* appId, const char* urlScheme)
    : m_logger(getLogger("gui.backend.instance")) {
  const std::uint32_t hash = nameHash(appId);
  m_lockFilePath = lockFileLocation(hash);
  if (!takeLock()) {
    return;
  }
  if (m_firstInstance && urlScheme != nullptr) {
    const Path executable(platform::executablePath());
    if (!isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, urlScheme, executable) &&
        !isUrlSchemeRegistered(UrlSchemeRoot::kClassesRoot, urlScheme, executable)) {
      static_cast<void>(registerUrlScheme(urlScheme, executable));
    }
  }
  m_queueName = queueNameFor(hash);
  openQueue();
}

// Opens the lock file without following a symbolic link, creating it owner-only, and takes a
// record lock on it without waiting (the lock Boost's file_lock takes, on the descriptor that
// was checked rather than on the name again). The operating system drops the lock with the
// process, so a lock file a killed first instance left behind is taken over.
bool SingleInstanceChannel::takeLock() {
  const std::string path(m_lockFilePath.text());
  m_lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (m_lockFile < 0) {
    m_logger->error("Cannot open the lock file {}: {}", path, std::strerror(errno));
    m_failed = true;
    return false;
  }
  struct stat status {};
  if (fstat(m_lockFile, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != getuid() ||
      fchmod(m_lockFile, kOwnerOnly) != 0) {
    m_logger->error("The lock file {} is not a regular file of this user", path);
    m_failed = true;
    return false;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(m_lockFile, F_SETLK, &whole) == 0) {
    m_firstInstance = true;
    return true;
  }
  if (errno == EACCES || errno == EAGAIN) {
    return true;  // another process of this user is the first instance
  }
  m_logger->error("Cannot lock {}: {}", path, std::strerror(errno));
  m_failed = true;
  return false;
}

void SingleInstanceChannel::openQueue() {
  try {
    m_queue = std::make_unique<MessageQueue>(m_queueName.c_str());
  } catch (const ipc::interprocess_exception& error) {
    m_logger->error("Cannot open the queue {}: {}", m_queueName, error.what());
    m_failed = true;
    return;
  }
  if (!queueOwnedByUser(m_queueName)) {
    m_logger->error("The queue {} is not this user's alone", m_queueName);
    m_queue.reset();
    m_failed = true;
  }
}

SingleInstanceChannel::~SingleInstanceChannel() {
  if (!m_failed) {
    release();
  }
  if (m_lockFile >= 0) {
    close(m_lockFile);
  }
}

bool SingleInstanceChannel::send(const Any& value) {
  if (m_firstInstance || m_queue == nullptr) {
    m_logger->error("Not sent: {}", m_firstInstance ? "this is the first instance" : "no queue");
    return false;
  }
  Result<std::string> text = Serializer::anyToText(value);
  if (!text) {
    m_logger->error("Not sent: {}", text.error().message());
    return false;
  }
  if (text->size() > kMaxMessageSize) {
    m_logger->error("Not sent: the message has {} bytes, more than {}", text->size(), kMaxMessageSize);
    return false;
  }
  try {
    if (!m_queue->queue.try_send(text->data(), text->size(), 0)) {
      m_logger->error("Not sent: the queue is full");
      return false;
    }
  } catch (const ipc::interprocess_exception& error) {
    m_logger->error("Not sent: {}", error.what());
    return false;
  }
  return true;
}

void SingleInstanceChannel::poll(EventManager& events) {
  if (!m_firstInstance || m_queue == nullptr) {
    return;
  }
  ipc::message_queue::size_type received = 0;
  unsigned int priority = 0;
  try {
    if (!m_queue->queue.try_receive(m_receiveBuffer.data(), m_receiveBuffer.size(), received, priority)) {
      return;
    }
  } catch (const ipc::interprocess_exception& error) {
    m_logger->warn("Lost a handed-over message: {}", error.what());
    return;
  }
  Result<Any> value = Serializer::anyFromText(std::string_view(m_receiveBuffer.data(), received));
  if (!value || value->tryGet<events::AppStartEvent>() == nullptr) {
    m_logger->warn("Dropped a handed-over message that is no AppStartEvent");
    return;
  }
  events.queueEvent(std::move(*value));
}

void SingleInstanceChannel::release() {
  if (!m_firstInstance) {
    return;
  }
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(m_lockFile, F_SETLK, &whole) == 0) {
    std::error_code ignored;
    std::filesystem::remove(std::string(m_lockFilePath.text()), ignored);
  }
  static_cast<void>(ipc::message_queue::remove(m_queueName.c_str()));
  m_queue.reset();
  m_firstInstance = false;
}

}  // namespace fyrne::gui::backend
