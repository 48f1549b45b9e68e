#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/Signal.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ActionTraits.h"

namespace spdlog {
class logger;
}

namespace fyrne {

class Storage;

namespace detail {
class AsyncActionQueue;
class AsyncActionThread;
}  // namespace detail

// Runs actions: synchronously on the calling thread (run), on named asynchronous queues that
// the System's tick advances (runAsync), and as sub-actions of a running action (nested
// runs). Around every body it applies what code registered per action type: hooks (the most
// recently registered first; each may replace the value or fail the run), finalizers (in
// registration order, for every outcome, on the thread that ran the body), error handlers
// by the type of the error's payload (on the main thread), and the per-type started,
// finished and progress signals.
//
// One runner per System; its context's storage is the default storage of actions.
//
// Locking: one re-entrant lock guards the queues and callback lists. A synchronous run
// holds it throughout, so queues do not advance meanwhile. Lock order: the runner's lock is
// taken before a storage's lock, never while holding one (LockRank::kActionRunner, checked in
// builds with lock ranks); code that may end a handle under a storage's lock releases it through
// AsyncHandle::releaseAtRunnersStep.
class ActionRunner {
public:
  // The stored, untyped callbacks.
  using Hook = std::function<Result<Any>(const Any& action, ActionContext* context, Any&& value)>;
  using Finalizer = std::function<void(const Any& action, const ActionContext* context, const Result<Any>& result)>;
  using ErrorHandler = std::function<void(const Any& action, const Any& payload)>;
  // The per-type signals; only the main thread may connect.
  using StartedSink = Sink<void(const Any&, const ActionContext&)>;
  using FinishedSink = Sink<void(const Any&, const ActionContext&, const Result<Any>&)>;
  using ProgressSink = Sink<void(const Any&, const ActionContext&)>;

  explicit ActionRunner(const SystemContext& context);
  ActionRunner(const ActionRunner&) = delete;
  ActionRunner& operator=(const ActionRunner&) = delete;
  // Cancels and waits for every asynchronous action first.
  ~ActionRunner();

  const SystemContext& context() const noexcept;
  const std::shared_ptr<spdlog::logger>& logger() const noexcept;

  // ---- running ------------------------------------------------------------------------------

  // Runs the action on the calling thread against `storage` (not null): body, hooks,
  // finalizers; on success the changes are committed, on failure the error handlers run.
  // "Not a valid Action" for a value whose type is not an action.
  Result<Any> run(Any action, Storage* storage, EntityId entity);
  // The same on the context's storage.
  Result<Any> run(Any action, EntityId entity = EntityId{0});

  // Prepares the action at the end of the queue; it starts during a later tick (on a worker
  // thread when its type allows it and `allowWorker` is set, else on the main thread). An
  // action type that is not valid, or an action without data, ends the process.
  Result<AsyncHandle<Any>> runAsync(detail::AsyncActionQueue& queue, Any action, Storage* storage, EntityId entity,
                                    bool allowWorker);
  // On the queue "_default", the context's storage, workers allowed.
  Result<AsyncHandle<Any>> runAsync(Any action, EntityId entity);
  // On the named queue (created when missing), the context's storage, workers allowed.
  Result<AsyncHandle<Any>> runAsync(std::string_view queueName, Any action, EntityId entity);

  // Runs a sub-action of the action whose context is `parent` (see ActionContext::run).
  Result<Any> runNested(Any action, ActionContext& parent);

  // Typed runs: the action's result R, or Result<R> for an action whose body may fail.
  template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
  typename detail::ActionTraits<T>::RunResult run(T action, EntityId entity = EntityId{0});
  template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
  Result<AsyncHandle<typename detail::ActionTraits<T>::ResultType>> runAsync(std::string_view queueName, T action,
                                                                             EntityId entity = EntityId{0});
  // A handle of the first unfinished action of type T in the queue (of that entity, when
  // given). "Queue not found", "Action not found in queue".
  template <typename T>
  Result<AsyncHandle<typename detail::ActionTraits<T>::ResultType>> findInQueue(
      std::string_view queueName, std::optional<EntityId> entity = std::nullopt);

  // ---- queues -------------------------------------------------------------------------------

  // The queue of the name, created when missing.
  detail::AsyncActionQueue& getQueue(std::string_view name);
  // Creates the queue when missing and stores the limit (negative: 0, which means no limit).
  void setQueueLimit(std::string_view name, int limit);
  // The number of actions in the queue; 0 when there is no such queue.
  std::size_t queueSize(std::string_view name) const;
  // Cancels every action of the queue (waiting for running worker bodies with `wait`); the
  // number of actions it held, 0 when there is no such queue.
  std::size_t cancelQueue(std::string_view name, bool wait);
  // A connected handle of the first unfinished action of the type (and entity) in queue
  // order. "Queue not found", "Action not found in queue".
  Result<AsyncHandle<Any>> findInQueue(std::string_view name, TypeId type, std::optional<EntityId> entity);

  // ---- registration -------------------------------------------------------------------------

  // Registers a hook of the action type T. Accepted forms (context, action[, current value]):
  //   void(ActionContext*, const T&)                   leaves the run without a value
  //   Result<Nothing>(ActionContext*, const T&)        may refuse the run
  //   R(ActionContext*, const T&) / Result<R>(...)     replaces the value (or refuses)
  //   R(ActionContext*, const T&, R&&) / Result<R>(...) maps the current value
  //   Result<Any>(ActionContext*, const T&, Any&&)     works on the raw value
  // "Can't register action hook, incompatible type or type not registered".
  template <typename T, typename F>
  Result<Nothing> registerActionHook(F hook);
  // "Can't register action finalizer, incompatible type or type not registered".
  template <typename T>
  Result<Nothing> registerActionFinalizer(
      std::function<void(const ActionContext*, const T&, const Result<Any>&)> finalizer);
  // Registers a handler of failed runs whose error payload is an E. "Can't register action
  // error handler, the error type is not registered".
  template <typename E>
  Result<Nothing> registerActionErrorHandler(std::function<void(const Any&, const E&)> handler);

  // ---- signals (main thread only) -----------------------------------------------------------

  StartedSink onActionStarted(TypeId type);
  FinishedSink onActionFinished(TypeId type);
  ProgressSink onActionProgress(TypeId type);

private:
  friend class System;
  friend class AsyncHandle<Any>;
  friend class detail::AsyncActionQueue;
  friend class detail::AsyncActionThread;

  struct Pimpl;

  template <typename T, typename F>
  static Hook getHookWrapper(F hook);
  template <typename T, typename F>
  static Finalizer getFinalizerWrapper(F finalizer);
  template <typename E, typename F>
  static ErrorHandler getErrorHandlerWrapper(F handler);

  Result<Nothing> addHook(const TypeInfo& type, Hook hook);
  Result<Nothing> addFinalizer(const TypeInfo& type, Finalizer finalizer);
  Result<Nothing> addErrorHandler(const TypeInfo& type, ErrorHandler handler);
  Storage* defaultStorage() const;

  // The body, then (on success, while not canceled) the hooks, then the finalizers.
  Result<Any> runBodyChain(const Any& action, ActionContext& context) const;
  void runHooks(const Any& action, ActionContext* context, Result<Any>& outcome) const;
  void runFinalizers(const Any& action, const ActionContext* context, const Result<Any>& outcome) const;
  // Calls the handlers of the error's payload type (main thread); whether there were any.
  bool runErrorHandlers(const Any& action, const Error& error) const;
  void publishStarted(const Any& action, const ActionContext& context) const;
  void publishFinished(const Any& action, const ActionContext& context, const Result<Any>& outcome) const;
  void publishProgress(const Any& action, const ActionContext& context) const;

  // Runs the body chain of an asynchronous action as a task of the worker pool. An exception
  // escaping the body becomes the run's error.
  std::shared_future<Result<Any>> launchOnWorker(Any action, ActionContext& context);
  // The System's tick: advances every queue, in the order the queues were created.
  void advanceQueues();
  // The System's stop: cancels every action, waits for worker bodies and empties the queues.
  void stopAll();
  detail::AsyncActionThread* findAsyncAction(std::uint32_t queueId, std::uint32_t actionId) const;
  // Waits for a worker body without holding the lock; on the main thread it serves what
  // workers may wait for meanwhile (when `serve` is set).
  void waitForBody(const std::shared_future<Result<Any>>& future, bool serve) const;
  // Advances "_autodefer" and commits requested changes of running worker actions.
  void serveWaitingWorkers() const;
  void cancelAction(std::uint32_t queueId, std::uint32_t actionId, bool wait);
  Result<Any> deferToMainThread(Any action, ActionContext& parent);
  // The weak side of the runner's lifetime token, for handles that may outlive it.
  std::weak_ptr<const void> lifetime() const noexcept;
  void lock() const;
  void unlock() const;
  // Keeps a handle for the next step to destroy (AsyncHandle::releaseAtRunnersStep); takes only
  // a leaf lock.
  void keepReleasedHandle(std::unique_ptr<AsyncHandle<Any>> handle);
  // Destroys the kept handles; under the runner's lock.
  void destroyReleasedHandles();
  detail::AsyncActionQueue* findQueue(std::string_view name) const;
  detail::AsyncActionQueue* findQueueById(std::uint32_t queueId) const;

  std::unique_ptr<Pimpl> m_pimpl;
};

// ---- implementation ---------------------------------------------------------------------------

template <typename T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
typename detail::ActionTraits<T>::RunResult ActionRunner::run(T action, EntityId entity) {
  using Traits = detail::ActionTraits<T>;
  using R = typename Traits::ResultType;
  Result<Any> res = run(Any(std::move(action)), defaultStorage(), entity);
  if constexpr (Traits::kFallible) {
    if (!res) {
      return res.error();
    }
  } else {
    FYRNE_ASSERT(res);
  }
  std::optional<R> extractRes = detail::takeActionValue<R>(res.value());
  FYRNE_ASSERT(extractRes.has_value());
  return std::move(*extractRes);
}

template <typename T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
Result<AsyncHandle<typename detail::ActionTraits<T>::ResultType>> ActionRunner::runAsync(std::string_view queueName,
                                                                                         T action, EntityId entity) {
  using R = typename detail::ActionTraits<T>::ResultType;
  Result<AsyncHandle<Any>> handle =
      runAsync(getQueue(queueName), Any(std::move(action)), defaultStorage(), entity, true);
  if (!handle) {
    return handle.error();
  }
  return AsyncHandle<R>(std::move(handle).value());
}

template <typename T>
Result<AsyncHandle<typename detail::ActionTraits<T>::ResultType>> ActionRunner::findInQueue(
    std::string_view queueName, std::optional<EntityId> entity) {
  using R = typename detail::ActionTraits<T>::ResultType;
  Result<AsyncHandle<Any>> handle = findInQueue(queueName, typeInfo<T>().id, entity);
  if (!handle) {
    return handle.error();
  }
  return AsyncHandle<R>(std::move(handle).value());
}

namespace detail {

// A typed hook's return value as the run's new outcome.
template <typename Ret>
Result<Any> hookOutcome(Ret&& returned) {
  using V = std::remove_cvref_t<Ret>;
  if constexpr (std::is_same_v<V, Result<Any>>) {
    return std::forward<Ret>(returned);
  } else if constexpr (IsResult<V>::value) {
    if (returned.hasError()) {
      return returned.error();
    }
    return Any(std::move(returned).value());
  } else {
    return Any(std::forward<Ret>(returned));
  }
}

}  // namespace detail

template <typename T, typename F>
ActionRunner::Hook ActionRunner::getHookWrapper(F hook) {
  using Traits = detail::CallableTraits<F>;
  using Ret = typename Traits::Return;
  static_assert(Traits::kArity == 2 || Traits::kArity == 3,
                "a hook takes (ActionContext*, const T&) or (ActionContext*, const T&, value)");
  return [hook = std::move(hook)](const Any& action, ActionContext* context, Any&& value) mutable -> Result<Any> {
    const T* typed = Any::tryGet<T>(&action);
    if (typed == nullptr) {
      return Error("Action cast failed in action hook wrapper");
    }
    auto call = [&]() -> Result<Any> {
      if constexpr (Traits::kArity == 2) {
        if constexpr (std::is_void_v<Ret>) {
          hook(context, *typed);
          return Any{};
        } else {
          return detail::hookOutcome(hook(context, *typed));
        }
      } else {
        using V = std::remove_cvref_t<std::tuple_element_t<2, typename Traits::Arguments>>;
        std::optional<V> current = detail::takeActionValue<V>(value);
        if (!current) {
          return Error("Action result cast failed in hook wrapper");
        }
        if constexpr (std::is_void_v<Ret>) {
          hook(context, *typed, std::move(*current));
          return Any{};
        } else {
          return detail::hookOutcome(hook(context, *typed, std::move(*current)));
        }
      }
    };
    return call();
  };
}

template <typename T, typename F>
ActionRunner::Finalizer ActionRunner::getFinalizerWrapper(F finalizer) {
  return [finalizer = std::move(finalizer)](const Any& action, const ActionContext* context,
                                            const Result<Any>& outcome) {
    if (const T* typed = Any::tryGet<T>(&action)) {
      finalizer(context, *typed, outcome);
    }
  };
}

template <typename E, typename F>
ActionRunner::ErrorHandler ActionRunner::getErrorHandlerWrapper(F handler) {
  return [handler = std::move(handler)](const Any& action, const Any& payload) {
    if (const E* typed = Any::tryGet<E>(&payload)) {
      handler(action, *typed);
    }
  };
}

template <typename T, typename F>
Result<Nothing> ActionRunner::registerActionHook(F hook) {
  const TypeInfo& type = typeInfo<T>();
  if (!type.isAction()) {
    return addHook(type, nullptr);  // refused and logged
  }
  return addHook(type, getHookWrapper<T>(std::move(hook)));
}

template <typename T>
Result<Nothing> ActionRunner::registerActionFinalizer(
    std::function<void(const ActionContext*, const T&, const Result<Any>&)> finalizer) {
  const TypeInfo& type = typeInfo<T>();
  if (!type.isAction()) {
    return addFinalizer(type, nullptr);
  }
  return addFinalizer(type, getFinalizerWrapper<T>(std::move(finalizer)));
}

template <typename E>
Result<Nothing> ActionRunner::registerActionErrorHandler(std::function<void(const Any&, const E&)> handler) {
  const TypeInfo& type = typeInfo<E>();
  if (!type.isValid()) {
    return addErrorHandler(type, nullptr);
  }
  return addErrorHandler(type, getErrorHandlerWrapper<E>(std::move(handler)));
}

}  // namespace fyrne
