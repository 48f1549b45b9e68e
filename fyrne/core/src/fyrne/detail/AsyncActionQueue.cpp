#include "fyrne/detail/AsyncActionQueue.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <chrono>

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/StringId.h"

namespace fyrne::detail {
namespace {

constexpr std::chrono::milliseconds kPassInterval{16};

// Whether the action holds one of the queue's places: it runs, polls, or starts at its turn.
bool holdsAPlace(const AsyncActionThread& thread) {
  using State = AsyncActionThread::State;
  const State state = thread.state();
  return thread.isPolling() || state == State::kRunning || state == State::kCancelRequested ||
         state == State::kPrepared;
}

}  // namespace

AsyncActionQueue::AsyncActionQueue(std::string name)
    : m_name(std::move(name)), m_id(idOf(m_name)), m_logger(getLogger(fmt::format("actionRunner.{}", m_name))) {}

AsyncActionQueue::~AsyncActionQueue() = default;

std::uint32_t AsyncActionQueue::idOf(std::string_view name) noexcept {
  return fnv1a32Signed(name, kFnv32OffsetBasis);
}

void AsyncActionQueue::add(std::unique_ptr<AsyncActionThread> action) {
  const std::uint32_t actionId = action->id();
  if (m_actions.contains(actionId)) {
    erase(actionId);
  }
  auto position = m_order.insert(m_order.end(), actionId);
  m_actions.try_emplace(actionId, Entry{std::move(action), position});
  // Queued after the tick's advance (by a post-update, or on a worker): the next pass starts it.
  LoopSchedule::main().requestPassIn(kPassInterval);
}

AsyncActionThread* AsyncActionQueue::find(std::uint32_t actionId) const {
  auto it = m_actions.find(actionId);
  return it != m_actions.end() ? it->second.thread.get() : nullptr;
}

std::vector<AsyncActionThread*> AsyncActionQueue::actions() const {
  std::vector<AsyncActionThread*> result;
  result.reserve(m_order.size());
  for (std::uint32_t actionId : m_order) {
    result.push_back(find(actionId));
  }
  return result;
}

void AsyncActionQueue::erase(std::uint32_t actionId) {
  auto it = m_actions.find(actionId);
  if (it == m_actions.end()) {
    return;
  }
  std::unique_ptr<AsyncActionThread> thread = std::move(it->second.thread);
  m_order.erase(it->second.position);
  m_actions.erase(it);
  thread.reset();  // after the tables are consistent again: its destruction may call out
}

void AsyncActionQueue::update() {
  if (m_order.empty()) {
    return;
  }
  // Results, progress and commits of the actions are taken at about a display frame's pace
  // while the queue holds any; an empty queue lets the main loop sleep.
  LoopSchedule::main().requestPassIn(kPassInterval);
  using State = AsyncActionThread::State;
  // Only as far into the queue as the limit reaches: the actions waiting behind it cost
  // nothing. The walk below looks every action up again by id: callbacks may change the queue.
  std::vector<std::uint32_t> walk;
  int budget = m_limit;
  for (const std::uint32_t actionId : m_order) {
    walk.push_back(actionId);
    if (holdsAPlace(*find(actionId)) && --budget == 0) {
      break;
    }
  }
  std::vector<std::uint32_t> running;
  std::vector<std::uint32_t> done;
  int remaining = m_limit;  // 0 never reaches 0 by decrementing: no limit
  for (std::uint32_t actionId : walk) {
    AsyncActionThread* thread = find(actionId);
    if (thread == nullptr) {
      continue;
    }
    if (!holdsAPlace(*thread)) {
      // Canceled while waiting (or ended in an advance that is still running further out);
      // does not count against the limit.
      done.push_back(actionId);
      continue;
    }
    if (!thread->isPolling() && thread->state() == State::kPrepared) {
      Result<Nothing> startRes = thread->start();
      FYRNE_ASSERT(startRes);
    }
    running.push_back(actionId);
    if (--remaining == 0) {
      break;
    }
  }

  for (std::uint32_t actionId : running) {
    AsyncActionThread* thread = find(actionId);
    if (thread == nullptr || thread->isPolling()) {
      continue;
    }
    if (thread->isRunning()) {
      thread->tick();
    }
    if (thread->hasEnded()) {
      done.push_back(actionId);
    }
  }

  for (std::uint32_t actionId : done) {
    AsyncActionThread* thread = find(actionId);
    if (thread == nullptr || thread->isPolling() || !thread->hasEnded()) {
      continue;
    }
    thread->notifyCanceledBeforeStart();
    if (find(actionId) == thread) {
      erase(actionId);
    }
  }
}

void AsyncActionQueue::prioritize(std::uint32_t actionId, bool toBack) {
  FYRNE_ASSERT(!m_order.empty());
  auto it = m_actions.find(actionId);
  if (it == m_actions.end() || it->second.thread->state() != AsyncActionThread::State::kPrepared) {
    return;
  }
  const auto position = it->second.position;
  auto target = m_order.end();
  if (!toBack) {
    target = m_order.begin();
    while (target != m_order.end()) {
      const AsyncActionThread* predecessor = find(*target);
      FYRNE_ASSERT(predecessor != nullptr);
      if (!predecessor->isRunning()) {
        break;
      }
      ++target;
    }
  }
  if (target == position || (toBack && std::next(position) == m_order.end())) {
    return;
  }
  // Splicing keeps the node, so the stored position stays valid.
  m_order.splice(target, m_order, position);
}

void AsyncActionQueue::serveCommitRequests() {
  for (AsyncActionThread* thread : actions()) {
    if (thread != nullptr && thread->isOnWorker() && thread->isRunning()) {
      thread->serveCommitRequest();
    }
  }
}

void AsyncActionQueue::clear() {
  m_order.clear();
  m_actions.clear();
}

}  // namespace fyrne::detail
