/*
 * Drives one asynchronous action from preparation to its result. prepare() stores the action,
 * start() launches its body on a worker or defers it, and repeated tick() calls from the queue's
 * update collect progress, mid-run commit requests and at last the result. A worker body is
 * followed through its future and the atomic flags of m_actionState. Cancelling a running action
 * is a request: a later tick() makes it final, for a worker once the body has returned.
 */
#include "fyrne/detail/AsyncActionThread.h"

#include <chrono>
#include <exception>
#include <mutex>

#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/platform/ThreadPool.h"

namespace fyrne::detail {

namespace {

// Checks the pointer inside the initializer list, before m_staging binds a reference to it.
Storage& requireStorage(Storage* storage) {
  FYRNE_ASSERT(storage != nullptr);
  return *storage;
}

}  // namespace

AsyncActionThread::AsyncActionThread(ActionRunner& runner, Storage* target, EntityId entity)
    : m_runner(&runner),
      m_target(target),
      m_entity(entity),
      m_staging(requireStorage(target)),
      m_context(&m_actionState, m_staging.storage(), target, entity, &m_staging) {
  m_actionState.runner = &runner;
}

AsyncActionThread::~AsyncActionThread() = default;

Result<Nothing> AsyncActionThread::prepare(Any action, std::uint32_t queueId, std::uint32_t actionId, bool onWorker) {
  if (action.empty()) {
    return Error("Failed to prepare async action, action data is invalid");
  }
  m_typeId = action.type().id;
  m_action = std::move(action);
  m_actionState.queueId = queueId;
  m_actionState.actionId = actionId;
  m_actionState.onWorker = onWorker;
  setState(State::kPrepared);
  return Nothing{};
}

Result<Nothing> AsyncActionThread::start() {
  FYRNE_ASSERT(m_state == State::kPrepared);
  FYRNE_ASSERT(m_action.type().isAction() && m_action.type().functions->callAsAction != nullptr);
  if (state() != State::kPrepared) {
    return Error("Failed to start async action, action is not prepared");
  }
  if (m_actionState.onWorker) {
    try {
      // The worker gets its own copy of the action; the main thread keeps using m_action.
      m_future = m_runner->launchOnWorker(m_action, m_context);
    } catch (const std::exception&) {
      m_future = {};
    }
    if (!m_future.valid()) {
      setState(State::kFailed);
      return Error("Failed to start async action, invalid future");
    }
  } else {
    // The body waits for a later tick(), so started listeners hear of the action before its body
    // runs.
    m_deferredBody = true;
  }
  m_started = true;
  setState(State::kRunning);
  m_startedListeners.publish();
  m_runner->publishStarted(m_action, m_context);
  return Nothing{};
}

bool AsyncActionThread::bodyReturned() const {
  return m_future.valid() && m_future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void AsyncActionThread::tick() {
  if (m_polling) {
    return;  // reached again from inside this action's own poll
  }
  FYRNE_ASSERT(isRunning(), "AsyncActionThread::tick called on non-running action");
  FYRNE_ASSERT(m_future.valid() || m_deferredBody, "AsyncActionThread::tick called without valid future");
  // Listeners and bodies called below may reach tick() again; the flag turns those calls away, and
  // the guard's destructor clears it on each return and on an exception.
  m_polling = true;
  struct PollingGuard {
    bool& polling;
    ~PollingGuard() { polling = false; }
  } guard{m_polling};

  // A main-thread action is cancelled at once, because its body has not begun. With a worker body
  // still running the state stays kCancelRequested: this tick serves commits and progress, then
  // leaves at the state check below.
  if (state() == State::kCancelRequested) {
    if (!(m_actionState.onWorker && !bodyReturned())) {
      // A worker body's outcome is dropped; a main-thread body never ran.
      m_deferredBody = false;
      setState(State::kCanceled);
      m_resultListeners.publish(std::nullopt);
      m_runner->publishFinished(m_action, m_context, Result<Any>(Error("Action was canceled")));
      return;
    }
  }

  serveCommitRequest();
  publishProgress();

  // Also catches a progress listener that has just cancelled the action.
  if (state() != State::kRunning) {
    return;
  }
  if (m_actionState.onWorker && !bodyReturned()) {
    return;
  }

  Result<Any> result = Error("Failed to start async action, invalid future");
  if (m_actionState.onWorker) {
    result = m_future.get();
  } else {
    // A main-thread body runs whole inside this poll, under the runner's lock.
    m_deferredBody = false;
    result = m_runner->runBodyChain(m_action, m_context);
  }

  if (result.hasValue()) {
    // The target refuses staged changes that no longer fit it (and stays unchanged).
    if (Result<Nothing> committed = m_staging.commit(); !committed) {
      result = committed.error();
    }
  }
  // The state is set before the handlers and listeners run, so they find the action ended.
  if (result.hasError()) {
    setState(State::kFailed);
    m_runner->runErrorHandlers(m_action, result.error());
  } else {
    m_actionState.commitRequested.store(0, std::memory_order_release);
    m_context.m_progress.store(1.0f, std::memory_order_relaxed);
    setState(State::kFinished);
  }
  const std::optional<Result<Any>> delivered(result);
  m_resultListeners.publish(delivered);
  m_runner->publishFinished(m_action, m_context, result);
}

void AsyncActionThread::serveCommitRequest() {
  if (m_actionState.commitRequested.load(std::memory_order_acquire) != 0) {
    (void)m_staging.commit();  // a refused mid-run commit keeps the changes for the final one
    // Cleared after the commit, so a thread that sees the 0 finds the commit done.
    m_actionState.commitRequested.store(0, std::memory_order_release);
  }
}

void AsyncActionThread::publishProgress() {
  // The flag is taken before the progress is read: a change reported meanwhile raises it again and
  // goes out with the next tick.
  if (m_actionState.progressChanged.exchange(0, std::memory_order_acq_rel) == 0) {
    return;
  }
  m_runner->publishProgress(m_action, m_context);
  if (!m_progressListeners.empty()) {
    m_progressListeners.publish(m_context.progress(), m_context.progressData());
  }
}

std::optional<std::shared_future<Result<Any>>> AsyncActionThread::cancel(bool wait) {
  switch (state()) {
    // Nothing has run, so the action is over at once. Result listeners are not called here;
    // notifyCanceledBeforeStart() does that when the queue clears the action out.
    case State::kPrepared:
      setState(State::kCanceled);
      m_action = Any{};
      return std::nullopt;
    case State::kRunning:
      setState(State::kCancelRequested);
      m_actionState.running.store(0, std::memory_order_release);
      break;
    case State::kCancelRequested:
      break;
    default:
      return std::nullopt;
  }
  // A main-thread body has no future to wait for.
  if (wait && m_actionState.onWorker && m_future.valid()) {
    return m_future;
  }
  return std::nullopt;
}

void AsyncActionThread::notifyCanceledBeforeStart() {
  // Reports a cancellation that came before start(), and reports it once; a started action
  // publishes its outcome in tick().
  if (m_started || m_notifiedCanceled || !isCanceled()) {
    return;
  }
  m_notifiedCanceled = true;
  m_resultListeners.publish(std::nullopt);
}

}  // namespace fyrne::detail
