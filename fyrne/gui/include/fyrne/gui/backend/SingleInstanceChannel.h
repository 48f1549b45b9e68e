#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/gui/events/AppStartEvent.h"

namespace spdlog {
class logger;
}

namespace fyrne {
class EventManager;
}  // namespace fyrne

namespace fyrne::gui::backend {

// Keeps one process of the application per user. The first process holds an exclusive lock on
// a lock file and listens on a local socket; a later one finds the lock taken, connects, writes
// its command line (a hand-over message, HandOverMessage.h) and waits for the first to take it.
// Both names lie in a folder only the user can enter: $XDG_RUNTIME_DIR when it is the user's
// own with mode 0700, else the user's own temporary folder (platform::ownTemporaryFolder:
// "fyrne-{uid}" in the user's cache folder, created 0700, checked to be the user's and no
// symbolic link, narrowed to 0700), or the same name in the system's temporary folder when
// the socket's name would be too long there. Inside it the lock file is "flck{hash}" and the socket
// "fsock{hash}". A name there that is not a valid lock file is replaced; when no such folder can
// be had, the process runs as a first instance without hand-over, with a warning. No step waits
// without a time limit. The state (first or later instance) is fixed by the constructor. Main
// thread only.
class SingleInstanceChannel {
public:
  // How long a later instance waits for the first to take its message.
  static constexpr std::chrono::milliseconds kDefaultHandOverTimeout{10000};
  // Messages taken in but not yet queued as events, and connections being read, at most.
  static constexpr std::size_t kMaxWaitingMessages = 64;

  // Takes or fails to take the lock, checks and registers `urlScheme` for the running program
  // when first (a null scheme skips that), and listens when first.
  SingleInstanceChannel(const char* appId, const char* urlScheme);
  SingleInstanceChannel(const SingleInstanceChannel&) = delete;
  SingleInstanceChannel& operator=(const SingleInstanceChannel&) = delete;
  ~SingleInstanceChannel();

  bool isFirstInstance() const noexcept { return m_firstInstance; }

  // Later instance: hands `event` to the first and waits, at most the hand-over timeout, until
  // the first has taken it. The error says in plain words why it was not taken.
  Result<Nothing> send(const events::AppStartEvent& event);
  void setHandOverTimeout(std::chrono::milliseconds timeout) noexcept { m_timeout = timeout; }

  // First instance: takes in what later instances wrote, without waiting, answers each, and
  // queues at most one AppStartEvent per call on `events`, in arrival order.
  void poll(EventManager& events);
  // First instance: stops listening, unlocks and removes the lock file and the socket's name.
  void release();

  // 32-bit FNV-1a over the identifier's bytes, each sign-extended from 8 bits.
  static std::uint32_t nameHash(std::string_view appId) noexcept;
  // The folder of the names; empty when none could be had.
  const Path& folder() const noexcept { return m_folder; }
  const Path& lockFilePath() const noexcept { return m_lockFilePath; }
  const Path& socketPath() const noexcept { return m_socketPath; }

private:
  struct Connection {
    int socket = -1;
    std::string bytes;
    std::chrono::steady_clock::time_point started;
  };

  bool takeLock();
  void listen();
  // Reads what `connection` has; true once it is done with (answered or dropped).
  bool serve(Connection& connection);

  bool m_firstInstance = false;
  Path m_folder;
  Path m_lockFilePath;
  Path m_socketPath;
  int m_lockFile = -1;    // descriptor holding the record lock while first
  int m_listening = -1;   // the socket later instances connect to, while first
  std::vector<Connection> m_connections;
  std::deque<events::AppStartEvent> m_taken;
  std::chrono::milliseconds m_timeout = kDefaultHandOverTimeout;
  std::shared_ptr<spdlog::logger> m_logger;  // "gui.backend.instance"
};

}  // namespace fyrne::gui::backend
