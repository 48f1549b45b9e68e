/*
 * Follows and steers one queued action through its runner, naming it by queue id and action id
 * instead of holding a pointer to it. A handle subscribes itself by reference to the action's
 * started, progress and result listeners, so copying, moving and destroying must renew or drop
 * that subscription. The runner may end before the handle, so runnerAlive() is asked before
 * m_runner is used, and a stored result stays readable afterwards. An arriving result is stored in
 * the handle first and then passed to the callback.
 */
#include "fyrne/AsyncHandle.h"

#include <mutex>

#include "fyrne/ActionRunner.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "fyrne/detail/AsyncActionThread.h"

namespace fyrne {
// Takes the runner's lock while the runner lives; nothing otherwise.
class AsyncHandle<Any>::RunnerGuard {
public:
  // The raw pointer may dangle when alive is false, so it is dropped unread. The destructor then
  // unlocks exactly what was locked here.
  RunnerGuard(const ActionRunner* runner, bool alive) : m_runner(alive ? runner : nullptr) {
    if (m_runner != nullptr) {
      m_runner->lock();
    }
  }
  RunnerGuard(const RunnerGuard&) = delete;
  RunnerGuard& operator=(const RunnerGuard&) = delete;
  ~RunnerGuard() {
    if (m_runner != nullptr) {
      m_runner->unlock();
    }
  }

private:
  const ActionRunner* m_runner;
};

AsyncHandle<Any>::AsyncHandle(ActionRunner* runner, std::uint32_t queueId, std::uint32_t actionId, EntityId entity)
    : m_runner(runner),
      m_runnerLifetime(runner != nullptr ? runner->lifetime() : std::weak_ptr<const void>{}),
      m_queueId(queueId),
      m_actionId(actionId),
      m_entity(entity) {}

// The handle has its result from the start: result() gives this error and progress() gives 1.
AsyncHandle<Any>::AsyncHandle(Error error) : m_result(Result<Any>(std::move(error))) {}

AsyncHandle<Any>::AsyncHandle(const AsyncHandle& other)
    : m_runner(other.m_runner),
      m_runnerLifetime(other.m_runnerLifetime),
      m_queueId(other.m_queueId),
      m_actionId(other.m_actionId),
      m_entity(other.m_entity) {
  // Result and canceled flag are read under the lock. connect() takes the lock again, so the
  // runner's lock has to allow nesting. The callbacks stay with the original; they are not copied.
  RunnerGuard guard(m_runner, runnerAlive());
  m_result = other.m_result;
  m_wasCanceled = other.m_wasCanceled;
  connect();
}

AsyncHandle<Any>::AsyncHandle(AsyncHandle&& other) noexcept {
  takeFields(other);
  connect();
}

AsyncHandle<Any>& AsyncHandle<Any>::operator=(AsyncHandle&& other) noexcept {
  if (this != &other) {
    // This handle leaves its old action before its ids are overwritten; afterwards the old action
    // could no longer be found.
    disconnect();
    takeFields(other);
    connect();
  }
  return *this;
}

AsyncHandle<Any>::~AsyncHandle() {
  disconnect();
}

void AsyncHandle<Any>::takeFields(AsyncHandle& other) noexcept {
  RunnerGuard guard(other.m_runner, other.runnerAlive());
  // The listeners refer to the old handle itself, so it must leave while its ids and runner are in
  // place; the caller then connects the new one.
  other.disconnect();
  m_runner = other.m_runner;
  m_runnerLifetime = other.m_runnerLifetime;
  m_queueId = other.m_queueId;
  m_actionId = other.m_actionId;
  m_entity = other.m_entity;
  m_result = std::move(other.m_result);
  m_wasCanceled = other.m_wasCanceled;
  m_startedHandlerFn = std::move(other.m_startedHandlerFn);
  m_resultHandlerFn = std::move(other.m_resultHandlerFn);
  m_progressHandlerFn = std::move(other.m_progressHandlerFn);
  m_canceledHandlerFn = std::move(other.m_canceledHandlerFn);
}

void AsyncHandle<Any>::connect() {
  FYRNE_ASSERT(!m_isConnected);
  // With a result already stored nothing more is awaited, so no subscription is made.
  if (runnerAlive() && m_actionId != 0 && !m_result) {
    RunnerGuard guard(m_runner, true);
    if (detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId)) {
      // Leaving first keeps one subscription per listener list, even if this handle was already in
      // it.
      action->startedListeners().disconnect(*this);
      action->progressListeners().disconnect(*this);
      action->resultListeners().disconnect(*this);
      action->startedListeners().connect<&AsyncHandle::receiveStarted>(*this);
      action->progressListeners().connect<&AsyncHandle::receiveProgress>(*this);
      action->resultListeners().connect<&AsyncHandle::receiveResult>(*this);
    }
  }
  // Set even when no action was found; the receive functions assert on it.
  m_isConnected = true;
}

void AsyncHandle<Any>::disconnect() {
  if (runnerAlive() && m_actionId != 0) {
    RunnerGuard guard(m_runner, true);
    if (detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId)) {
      action->startedListeners().disconnect(*this);
      action->progressListeners().disconnect(*this);
      action->resultListeners().disconnect(*this);
    }
  }
  m_isConnected = false;
}

void AsyncHandle<Any>::releaseAtRunnersStep(std::unique_ptr<AsyncHandle> handle) {
  // When the runner is gone, the handle is not handed over and is destroyed with the parameter.
  if (handle != nullptr && handle->runnerAlive()) {
    ActionRunner* runner = handle->m_runner;
    runner->keepReleasedHandle(std::move(handle));
  }
}

void AsyncHandle<Any>::cancel(bool wait) {
  if (runnerAlive() && m_actionId != 0) {
    m_runner->cancelAction(m_queueId, m_actionId, wait);
  }
}

void AsyncHandle<Any>::prioritize(bool toBack) {
  if (!runnerAlive() || m_actionId == 0) {
    return;
  }
  RunnerGuard guard(m_runner, true);
  if (m_runner->findAsyncAction(m_queueId, m_actionId) != nullptr) {
    m_runner->findQueueById(m_queueId)->prioritize(m_actionId, toBack);
  }
}

void AsyncHandle<Any>::setStartedCallback(std::function<void()> fn) {
  m_startedHandlerFn = std::move(fn);
}

// Only stores the function: a result that arrived earlier is not replayed, so set this before it
// can arrive, or ask result().
void AsyncHandle<Any>::setResultCallback(std::function<void(const Result<Any>&)> fn) {
  m_resultHandlerFn = std::move(fn);
}

void AsyncHandle<Any>::setProgressCallback(std::function<void(float, const Any&)> fn) {
  m_progressHandlerFn = std::move(fn);
}

void AsyncHandle<Any>::setCanceledCallback(std::function<void()> fn) {
  m_canceledHandlerFn = std::move(fn);
}

bool AsyncHandle<Any>::isPending() const {
  if (!runnerAlive() || m_actionId == 0) {
    return false;
  }
  RunnerGuard guard(m_runner, true);
  const detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId);
  return action != nullptr && !action->hasEnded();
}

bool AsyncHandle<Any>::isRunning() const {
  if (!runnerAlive() || m_actionId == 0) {
    return false;
  }
  RunnerGuard guard(m_runner, true);
  const detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId);
  return action != nullptr && action->isRunning();
}

bool AsyncHandle<Any>::isThreaded() const {
  if (!runnerAlive() || m_actionId == 0) {
    return false;
  }
  RunnerGuard guard(m_runner, true);
  const detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId);
  return action != nullptr && action->isOnWorker();
}

bool AsyncHandle<Any>::isCanceled() const {
  RunnerGuard guard(m_runner, runnerAlive());
  // The flag recorded by receiveResult() still answers once the runner no longer finds the action.
  if (m_wasCanceled) {
    return true;
  }
  if (!runnerAlive() || m_actionId == 0) {
    return false;
  }
  const detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId);
  return action != nullptr && action->isCanceled();
}

float AsyncHandle<Any>::progress() const {
  RunnerGuard guard(m_runner, runnerAlive());
  // Any stored result counts as complete, an error included.
  if (m_result) {
    return 1.0f;
  }
  if (!runnerAlive() || m_actionId == 0) {
    return 0.0f;
  }
  const detail::AsyncActionThread* action = m_runner->findAsyncAction(m_queueId, m_actionId);
  return action != nullptr ? action->context().progress() : 0.0f;
}

std::optional<Result<Any>> AsyncHandle<Any>::result() const {
  RunnerGuard guard(m_runner, runnerAlive());
  return m_result;
}

void AsyncHandle<Any>::receiveStarted() {
  FYRNE_ASSERT(m_isConnected);
  if (m_startedHandlerFn) {
    auto handler = m_startedHandlerFn;  // the handler may destroy this handle
    handler();
  }
}

void AsyncHandle<Any>::receiveProgress(float fraction, const Any& payload) {
  FYRNE_ASSERT(m_isConnected);
  if (m_progressHandlerFn) {
    auto handler = m_progressHandlerFn;
    handler(fraction, payload);
  }
}

void AsyncHandle<Any>::receiveResult(const std::optional<Result<Any>>& result) {
  FYRNE_ASSERT(m_isConnected);
  // Stored before the callback runs, so code in it can already call result(). An empty optional
  // stands for a canceled action.
  m_result = result;
  if (result) {
    if (m_resultHandlerFn) {
      auto handler = m_resultHandlerFn;
      // Passes the argument, not m_result, which would vanish if the callback destroyed this
      // handle.
      handler(*result);
    }
  } else {
    m_wasCanceled = true;
    if (m_canceledHandlerFn) {
      auto handler = m_canceledHandlerFn;
      handler();
    }
  }
}

}  // namespace fyrne
