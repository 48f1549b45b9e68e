#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fyrne/Path.h"

namespace spdlog {
class logger;
}

namespace fyrne {
class Any;
class EventManager;
}  // namespace fyrne

namespace fyrne::gui::backend {

// Keeps one process of the application per user. The first process holds an exclusive lock on
// a lock file; a later one finds it taken and hands its command line to the first through a
// message queue, which the first polls once per frame. Both names belong to the user alone:
// the lock file lies in $XDG_RUNTIME_DIR (only the user can enter it) as "flck{hash}", else in
// the temporary folder as "flck{hash}-{uid}", and is never reached through a symbolic link; the
// queue is "fmq{hash}-{uid}", readable and writable by the user only. A message is the
// serializer's text of one AppStartEvent, at most kMaxMessageSize bytes. The state (failed,
// first or later instance) is fixed by the constructor. Main thread only.
class SingleInstanceChannel {
public:
  static constexpr std::size_t kMaxMessageSize = 2048;
  static constexpr std::size_t kMaxMessages = 8;

  // Takes or fails to take the lock, checks and registers `urlScheme` for the running program
  // when first (a null scheme skips that), opens or creates the queue. Reports through
  // isFirstInstance() and failed() only.
  SingleInstanceChannel(const char* appId, const char* urlScheme);
  SingleInstanceChannel(const SingleInstanceChannel&) = delete;
  SingleInstanceChannel& operator=(const SingleInstanceChannel&) = delete;
  // release() unless construction failed; a later instance leaves the queue and its messages.
  ~SingleInstanceChannel();

  bool isFirstInstance() const noexcept { return m_firstInstance; }
  // An interprocess step of the construction failed; the application ends at start.
  bool failed() const noexcept { return m_failed; }

  // Later instance: queues the serializer's text of `value` without waiting. Whether it was
  // queued; the reason is logged when not (first instance, no queue, serialization failure,
  // text too long, queue full, interprocess failure).
  bool send(const Any& value);
  // First instance: takes at most one message without waiting and queues it on `events` when
  // it is an AppStartEvent; anything else is dropped.
  void poll(EventManager& events);
  // First instance: unlocks and removes the lock file, removes the queue's name, closes it.
  void release();

  // 32-bit FNV-1a over the identifier's bytes, each sign-extended from 8 bits.
  static std::uint32_t nameHash(std::string_view appId) noexcept;
  const Path& lockFilePath() const noexcept { return m_lockFilePath; }
  const std::string& queueName() const noexcept { return m_queueName; }

private:
  struct MessageQueue;  // the Boost.Interprocess queue, kept out of this header

  bool takeLock();
  void openQueue();

  bool m_firstInstance = false;
  bool m_failed = false;
  std::unique_ptr<MessageQueue> m_queue;
  Path m_lockFilePath;
  int m_lockFile = -1;  // descriptor holding the record lock while first
  std::array<char, kMaxMessageSize> m_receiveBuffer{};
  std::string m_queueName;
  std::shared_ptr<spdlog::logger> m_logger;  // "gui.backend.instance"
};

}  // namespace fyrne::gui::backend
