#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/Signal.h"
#include "fyrne/detail/ActionStaging.h"
#include "fyrne/detail/ActionState.h"

namespace fyrne {
class ActionRunner;
class Storage;
}  // namespace fyrne

namespace fyrne::detail {

// One asynchronous action from its preparation to its removal: the action value, its
// staging, state and context, the future of its body, and the listener lists its handles
// connect to. Everything except the body runs on the main thread under the runner's lock
// (handles may cancel from other threads, also under the lock). The body runs on a worker
// thread of the runner's pool, or on the main thread inside the poll that finishes it.
class AsyncActionThread {
public:
  // The states, in the order an action passes them; an action is unfinished below kFinished.
  enum class State : std::uint8_t {
    kNew = 0,
    kPrepared = 1,
    kRunning = 2,
    kCancelRequested = 3,
    kFinished = 4,  // success
    kCanceled = 5,
    kFailed = 6,  // error result, or the body could not be started
  };

  using StartedListeners = Signal<void()>;
  using ProgressListeners = Signal<void(float, const Any&)>;
  using ResultListeners = Signal<void(const std::optional<Result<Any>>&)>;

  // The target storage must not be null.
  AsyncActionThread(ActionRunner& runner, Storage* target, EntityId entity);
  AsyncActionThread(const AsyncActionThread&) = delete;
  AsyncActionThread& operator=(const AsyncActionThread&) = delete;
  ~AsyncActionThread();

  // Moves the action in and marks it prepared. "Failed to prepare async action, action data
  // is invalid" for a value without data.
  Result<Nothing> prepare(Any action, std::uint32_t queueId, std::uint32_t actionId, bool onWorker);
  // Launches the body (a worker task, or a call the next poll makes) and publishes the start.
  Result<Nothing> start();
  // The poll of a running action: commit and progress requests, then completion.
  void tick();
  // Cancels: a prepared action never starts, a running one is asked to stop. Returns the
  // body's future when `wait` is set and a worker body may still run, for the caller to wait
  // on without the runner's lock.
  std::optional<std::shared_future<Result<Any>>> cancel(bool wait);
  // Tells the handles that an action canceled before it started has ended; once.
  void notifyCanceledBeforeStart();
  // Commits the staged changes when the worker asked for it (served while the main thread
  // waits for a worker).
  void serveCommitRequest();

  State state() const noexcept { return m_state.load(std::memory_order_acquire); }
  bool isRunning() const noexcept { return state() == State::kRunning || state() == State::kCancelRequested; }
  bool isCanceled() const noexcept { return state() == State::kCanceled; }
  bool hasEnded() const noexcept { return state() >= State::kFinished; }
  bool wasStarted() const noexcept { return m_started; }
  // True while tick() runs for this action (an advance reached from inside it skips it).
  bool isPolling() const noexcept { return m_polling; }
  bool isOnWorker() const noexcept { return m_actionState.onWorker; }

  std::uint32_t id() const noexcept { return m_actionState.actionId; }
  std::uint32_t queueId() const noexcept { return m_actionState.queueId; }
  TypeId typeId() const noexcept { return m_typeId; }
  EntityId entity() const noexcept { return m_entity; }
  const Any& action() const noexcept { return m_action; }
  ActionContext& context() noexcept { return m_context; }
  const ActionContext& context() const noexcept { return m_context; }

  Sink<void()> startedListeners() noexcept { return Sink{m_startedListeners}; }
  Sink<void(float, const Any&)> progressListeners() noexcept { return Sink{m_progressListeners}; }
  Sink<void(const std::optional<Result<Any>>&)> resultListeners() noexcept { return Sink{m_resultListeners}; }

private:
  void setState(State state) noexcept { m_state.store(state, std::memory_order_release); }
  bool bodyReturned() const;
  void publishProgress();

  ActionRunner* m_runner;
  Any m_action;
  TypeId m_typeId{0};
  Storage* m_target;
  EntityId m_entity;
  ActionStaging m_staging;
  ActionState m_actionState;
  ActionContext m_context;
  std::shared_future<Result<Any>> m_future;  // a worker body's outcome
  bool m_deferredBody = false;               // the next poll runs the body on the main thread
  std::atomic<State> m_state{State::kNew};
  bool m_started = false;
  bool m_polling = false;
  bool m_notifiedCanceled = false;
  StartedListeners m_startedListeners;
  ProgressListeners m_progressListeners;
  ResultListeners m_resultListeners;
};

}  // namespace fyrne::detail
