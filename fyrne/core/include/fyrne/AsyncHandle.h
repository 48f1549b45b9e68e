#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/detail/ActionTraits.h"

namespace fyrne {

class ActionRunner;

template <typename T = Any>
class AsyncHandle;

// What the caller of ActionRunner::runAsync keeps: a small value naming one asynchronous
// action by runner, queue and action id. It queries and steers the action and receives its
// outcome through callbacks, which run on the main thread while the System's tick advances
// the queues. Every live copy of a handle is notified on its own.
//
// Queries and commands take the runner's lock and may be used from any thread; a handle
// whose action is gone reports it finished and ignores commands. A handle that outlives its
// runner only answers from what it kept.
template <>
class AsyncHandle<Any> {
public:
  // A handle of no action: finished, without a result.
  AsyncHandle() = default;
  // A handle of a prepared action; call connect() to receive its notifications.
  AsyncHandle(ActionRunner* runner, std::uint32_t queueId, std::uint32_t actionId, EntityId entity);
  // A finished handle whose result is `error` (a failure before any action existed).
  explicit AsyncHandle(Error error);
  // The copy starts without callbacks and receives notifications of its own.
  AsyncHandle(const AsyncHandle& other);
  AsyncHandle(AsyncHandle&& other) noexcept;
  AsyncHandle& operator=(AsyncHandle&& other) noexcept;
  AsyncHandle& operator=(const AsyncHandle&) = delete;
  ~AsyncHandle();

  // Registers this handle as a listener of its action (nothing when the action is gone or
  // the handle holds a result); marks it connected.
  void connect();
  // Removes the handle from its action's listeners.
  void disconnect();

  // Destroys the handle without taking the runner's lock, for owners that may end where that
  // lock must not be taken: a script's collector runs inside whatever called the script, a
  // storage's change signal among them, and a thread holding a storage's lock must not take the
  // runner's. While the runner lives its next step (or its stop) destroys the handle, which stays
  // connected until then, so its callbacks may still be called meanwhile; without a runner it
  // goes at once.
  static void releaseAtRunnersStep(std::unique_ptr<AsyncHandle> handle);

  // Cancels the action: a waiting action never starts, a running one is asked to stop. With
  // `wait`, returns only after a worker body has returned; on the main thread the queue
  // "_autodefer" and workers' commit requests are served meanwhile.
  void cancel(bool wait = false);
  // Moves the still waiting action right behind the running ones, or (toBack) to the end.
  void prioritize(bool toBack);

  // Called when the action starts.
  void setStartedCallback(std::function<void()> fn);
  // Called with the outcome when the action finished or failed; a stored outcome is not
  // replayed.
  void setResultCallback(std::function<void(const Result<Any>&)> fn);
  // Called with the fraction and payload when the action reported progress.
  void setProgressCallback(std::function<void(float, const Any&)> fn);
  // Called when the action ended without an outcome: it was canceled.
  void setCanceledCallback(std::function<void()> fn);

  // The action exists and has not ended.
  bool isPending() const;
  // The action runs (or runs with a cancel request).
  bool isRunning() const;
  // The action's body runs on a worker thread.
  bool isThreaded() const;
  bool isFinished() const { return !isPending(); }
  // The action was canceled (also after it was removed, when this handle was told).
  bool isCanceled() const;
  // 1 with a stored result, else the action's progress fraction; 0 when the action is gone.
  float progress() const;
  // The stored outcome, if the handle received one.
  std::optional<Result<Any>> result() const;

  std::uint32_t queueId() const noexcept { return m_queueId; }
  std::uint32_t actionId() const noexcept { return m_actionId; }
  EntityId entity() const noexcept { return m_entity; }

private:
  friend class ActionRunner;
  class RunnerGuard;

  // Receivers connected to the action's listener lists.
  void receiveStarted();
  void receiveProgress(float fraction, const Any& payload);
  void receiveResult(const std::optional<Result<Any>>& result);

  bool runnerAlive() const noexcept { return m_runner != nullptr && !m_runnerLifetime.expired(); }
  void takeFields(AsyncHandle& other) noexcept;

  ActionRunner* m_runner = nullptr;
  std::weak_ptr<const void> m_runnerLifetime;
  std::uint32_t m_queueId = 0;
  std::uint32_t m_actionId = 0;
  EntityId m_entity{0};
  std::optional<Result<Any>> m_result;
  bool m_wasCanceled = false;
  std::function<void()> m_startedHandlerFn;
  std::function<void(const Result<Any>&)> m_resultHandlerFn;
  std::function<void(float, const Any&)> m_progressHandlerFn;
  std::function<void()> m_canceledHandlerFn;
  bool m_isConnected = false;
};

// The typed handle of an action whose result type is T: hands the outcome to a typed result
// handler. A failure arrives as it is; a value arrives when it is a T (or an engaged
// optional T, or converts through the handle's converter); otherwise the handler is not
// called. A canceled action calls no typed handler (see setCanceledCallback).
template <typename T>
class AsyncHandle : public AsyncHandle<Any> {
public:
  using Converter = std::function<std::optional<T>(const Any&)>;

  explicit AsyncHandle(AsyncHandle<Any>&& untyped, Converter converter = {})
      : AsyncHandle<Any>(std::move(untyped)), m_resultConverterFn(std::move(converter)) {}
  AsyncHandle(const AsyncHandle&) = delete;
  AsyncHandle& operator=(const AsyncHandle&) = delete;
  AsyncHandle(AsyncHandle&& other) noexcept
      : AsyncHandle<Any>(std::move(other)),
        m_typedResultHandlerFn(std::move(other.m_typedResultHandlerFn)),
        m_resultConverterFn(std::move(other.m_resultConverterFn)) {
    installResultClosure();
  }
  AsyncHandle& operator=(AsyncHandle&& other) noexcept {
    AsyncHandle<Any>::operator=(std::move(other));
    if (this != &other) {
      m_typedResultHandlerFn = std::move(other.m_typedResultHandlerFn);
      m_resultConverterFn = std::move(other.m_resultConverterFn);
      installResultClosure();
    }
    return *this;
  }
  ~AsyncHandle() {
    m_resultConverterFn = nullptr;
    m_typedResultHandlerFn = nullptr;
  }

  // Sets the typed result handler; must not be empty.
  void onResult(std::function<void(const Result<T>&)> fn) {
    FYRNE_ASSERT(fn != nullptr);
    m_typedResultHandlerFn = std::move(fn);
    installResultClosure();
  }

  // The outcome as a Result<T>; none when a value does not make a T.
  std::optional<Result<T>> convertResult(const Result<Any>& result) const {
    if (result.hasError()) {
      return Result<T>(result.error());
    }
    if (m_resultConverterFn) {
      if (std::optional<T> converted = m_resultConverterFn(result.value())) {
        return Result<T>(std::move(*converted));
      }
      return std::nullopt;
    }
    if (std::optional<T> value = detail::copyActionValue<T>(result.value())) {
      return Result<T>(std::move(*value));
    }
    return std::nullopt;
  }

private:
  // The closure refers to this object, so every move installs a fresh one.
  void installResultClosure() {
    if (!m_typedResultHandlerFn) {
      return;
    }
    setResultCallback([this](const Result<Any>& result) {
      FYRNE_ASSERT(m_typedResultHandlerFn != nullptr);
      std::optional<Result<T>> converted = convertResult(result);
      if (converted) {
        auto handler = m_typedResultHandlerFn;  // the handler may destroy this handle
        handler(*converted);
      }
    });
  }

  std::function<void(const Result<T>&)> m_typedResultHandlerFn;
  Converter m_resultConverterFn;
};

}  // namespace fyrne
