#include "fyrne/gui/backend/SingleInstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "fyrne/Any.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/gui/UrlScheme.h"
#include "fyrne/gui/backend/HandOverMessage.h"
#include "fyrne/platform/PrivateFolder.h"
#include "fyrne/platform/Process.h"
#include "fyrne/platform/UserFolders.h"

namespace fyrne::gui::backend {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kOwnerOnly = 0600;
constexpr std::string_view kAccepted = "ok";
constexpr std::string_view kRefused = "refused: ";
constexpr std::size_t kMaxAnswerSize = 1024;

// A directory (not a link to one) of this user that no one else may enter or change.
bool isPrivateFolder(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & 077) == 0;
}

// The longest name in the channel's folder: "fsock" and a 32-bit hash.
constexpr std::size_t kLongestName = sizeof("/fsock4294967295") - 1;

// The folder of the channel's names: the session's runtime folder when it is the user's own,
// else the user's own temporary folder, in which no other user can take the name first; the
// private folder in the system's temporary folder only when the socket's name would be too
// long for the other. Empty when none can be had.
std::string channelFolder(spdlog::logger& logger) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
    if (isPrivateFolder(runtime)) {
      return runtime;
    }
    logger.warn("The runtime folder {} is not this user's private folder; using the user's temporary folder", runtime);
  }
  platform::PrivateFolder folder = platform::ownTemporaryFolder();
  if (!folder.path.empty() && folder.path.size() + kLongestName >= sizeof(sockaddr_un::sun_path)) {
    logger.warn("The socket's name in {} would be too long; using the system's temporary folder", folder.path);
    folder = platform::privateFolderIn(platform::tempDirectory());
  }
  if (folder.path.empty()) {
    logger.warn("{}; this process runs without single-instance hand-over", folder.problem);
    return {};
  }
  return std::move(folder.path);
}

bool fillAddress(const Path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string_view text = path.text();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) {
    return false;
  }
  std::memcpy(address.sun_path, text.data(), text.size());
  return true;
}

// Waits for `events` on `socket` until `deadline`; false when the time ran out.
bool waitFor(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return true;  // the read or write that follows reports the failure
    }
  }
}

bool sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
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
  if (const std::string folder = channelFolder(*m_logger); !folder.empty()) {
    m_folder = Path(folder);
    m_lockFilePath = m_folder.getRelative(fmt::format("flck{}", hash));
    m_socketPath = m_folder.getRelative(fmt::format("fsock{}", hash));
  }
  if (!m_folder.valid() || !takeLock()) {
    m_firstInstance = true;  // alone, without hand-over; warned about already
  }
  if (m_firstInstance && urlScheme != nullptr) {
    const Path executable(platform::executablePath());
    if (!isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, urlScheme, executable) &&
        !isUrlSchemeRegistered(UrlSchemeRoot::kClassesRoot, urlScheme, executable)) {
      static_cast<void>(registerUrlScheme(urlScheme, executable));
    }
  }
  if (m_firstInstance && m_lockFile >= 0) {
    listen();
  }
}

// Opens the lock file without following a symbolic link or waiting, creating it owner-only, and
// takes a record lock on it without waiting. Anything else under the name (a link, a file of
// another user, a special file) is removed and the lock file made anew: the folder is the
// user's own. The operating system drops the lock with the process, so a lock file a killed
// first instance left behind is taken over. False when no lock file could be had.
bool SingleInstanceChannel::takeLock() {
  const std::string path(m_lockFilePath.text());
  for (int attempt = 0; attempt < 2 && m_lockFile < 0; ++attempt) {
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (attempt > 0 ? O_EXCL : 0);
    const int file = open(path.c_str(), flags, kOwnerOnly);
    struct stat status {};
    if (file >= 0 && fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
        fchmod(file, kOwnerOnly) == 0) {
      m_lockFile = file;
      break;
    }
    if (file >= 0) {
      close(file);
    }
    if (attempt == 0) {
      m_logger->warn("Replacing {}, which is no lock file of this user", path);
      unlink(path.c_str());
    }
  }
  if (m_lockFile < 0) {
    m_logger->warn("Cannot make the lock file {}: {}; this process runs without single-instance hand-over", path,
                   std::strerror(errno));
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
  m_logger->warn("Cannot lock {}: {}; this process runs without single-instance hand-over", path,
                 std::strerror(errno));
  close(m_lockFile);
  m_lockFile = -1;
  return false;
}

// Whatever lies under the socket's name (a socket a killed first instance left, anything else)
// goes: the lock says this process is the first.
void SingleInstanceChannel::listen() {
  sockaddr_un address{};
  const std::string path(m_socketPath.text());
  if (!fillAddress(m_socketPath, address)) {
    m_logger->warn("The socket path {} is too long; later instances cannot hand over", path);
    return;
  }
  unlink(path.c_str());
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0 || bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      chmod(path.c_str(), kOwnerOnly) != 0 || ::listen(socket, SOMAXCONN) != 0) {
    m_logger->warn("Cannot listen on {}: {}; later instances cannot hand over", path, std::strerror(errno));
    if (socket >= 0) {
      close(socket);
    }
    return;
  }
  m_listening = socket;
}

SingleInstanceChannel::~SingleInstanceChannel() {
  release();
  if (m_lockFile >= 0) {
    close(m_lockFile);
  }
}

Result<Nothing> SingleInstanceChannel::send(const events::AppStartEvent& event) {
  if (m_firstInstance) {
    return Error("this process is the running instance");
  }
  Result<std::string> message = encodeHandOverMessage(event);
  if (!message) {
    return message.error();
  }
  sockaddr_un address{};
  if (!fillAddress(m_socketPath, address)) {
    return Error("the running instance cannot be reached");
  }
  const std::string path(m_socketPath.text());
  const auto seconds = std::chrono::duration<double>(m_timeout).count();
  const Clock::time_point deadline = Clock::now() + m_timeout;
  // The first instance may still be starting, or busy with other hand-overs: tried until the
  // time runs out.
  int socket = -1;
  while (socket < 0) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == geteuid()) {
      socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (socket < 0) {
        return Error("cannot make a socket: {}", std::strerror(errno));
      }
      if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(socket);
        socket = -1;
      }
    }
    if (socket < 0) {
      if (Clock::now() >= deadline) {
        return Error("the running instance did not answer within {:g} seconds", seconds);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string_view left = *message;
  bool written = true;
  while (!left.empty() && written) {
    if (!waitFor(socket, POLLOUT, deadline)) {
      close(socket);
      return Error("the running instance did not take the message within {:g} seconds", seconds);
    }
    const ssize_t sent = ::send(socket, left.data(), left.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      left.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      written = false;  // the answer, when there is one, says why
    }
  }
  shutdown(socket, SHUT_WR);
  std::string answer;
  char buffer[256];
  for (;;) {
    if (!waitFor(socket, POLLIN, deadline)) {
      close(socket);
      return Error("the running instance did not take the message within {:g} seconds", seconds);
    }
    const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
    if (got > 0 && answer.size() < kMaxAnswerSize) {
      answer.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  close(socket);
  if (answer == kAccepted) {
    return Nothing{};
  }
  if (answer.starts_with(kRefused)) {
    return Error("the running instance refused it: {}", answer.substr(kRefused.size()));
  }
  return Error("the running instance ended the connection without taking the message");
}

bool SingleInstanceChannel::serve(Connection& connection) {
  const auto answer = [&](std::string_view text) { return sendAll(connection.socket, text); };
  char buffer[16384];
  for (;;) {
    const ssize_t got = recv(connection.socket, buffer, sizeof(buffer), 0);
    if (got > 0) {
      if (connection.bytes.size() + static_cast<std::size_t>(got) > kMaxHandOverMessageSize) {
        m_logger->warn("Refused a hand-over of more than {} bytes", kMaxHandOverMessageSize);
        answer(fmt::format("{}the message is longer than {} bytes", kRefused, kMaxHandOverMessageSize));
        return true;
      }
      connection.bytes.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) {
      break;  // the whole message is in
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (Clock::now() - connection.started > m_timeout) {
        m_logger->warn("Dropped a hand-over that did not arrive in time");
        return true;
      }
      return false;
    }
    m_logger->warn("Lost a hand-over: {}", std::strerror(errno));
    return true;
  }
  Result<events::AppStartEvent> event = parseHandOverMessage(connection.bytes);
  if (!event) {
    m_logger->warn("Refused a hand-over: {}", event.error().message());
    answer(fmt::format("{}{}", kRefused, event.error().message()));
    return true;
  }
  if (m_taken.size() >= kMaxWaitingMessages) {
    m_logger->warn("Refused a hand-over: {} wait already", m_taken.size());
    answer(fmt::format("{}too many requests at once", kRefused));
    return true;
  }
  // Taken only once the later instance can learn it was: one that gave up reports failure, so
  // its message must not take effect.
  if (answer(kAccepted)) {
    m_taken.push_back(std::move(*event));
  } else {
    m_logger->warn("Dropped a hand-over whose sender gave up waiting");
  }
  return true;
}

void SingleInstanceChannel::poll(EventManager& events) {
  if (m_listening >= 0) {
    while (m_connections.size() < kMaxWaitingMessages) {
      const int accepted = accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (accepted < 0) {
        break;  // none waits, or the next poll tries again
      }
      m_connections.push_back(Connection{accepted, {}, Clock::now()});
    }
    std::erase_if(m_connections, [this](Connection& connection) {
      if (!serve(connection)) {
        return false;
      }
      close(connection.socket);
      return true;
    });
  }
  if (!m_taken.empty()) {
    events.queueEvent(Any(std::move(m_taken.front())));
    m_taken.pop_front();
  }
}

void SingleInstanceChannel::release() {
  for (Connection& connection : m_connections) {
    close(connection.socket);
  }
  m_connections.clear();
  if (m_listening >= 0) {
    close(m_listening);
    m_listening = -1;
    unlink(std::string(m_socketPath.text()).c_str());
  }
  if (!m_firstInstance || m_lockFile < 0) {
    return;
  }
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(m_lockFile, F_SETLK, &whole) == 0) {
    unlink(std::string(m_lockFilePath.text()).c_str());
  }
  m_firstInstance = false;
}

}  // namespace fyrne::gui::backend
