#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/detail/ActionTraits.h"

namespace fyrne {

class ActionRunner;
class ResourceManager;
class Storage;

namespace detail {
class ActionStaging;
class AsyncActionThread;
struct ActionState;
}  // namespace detail

// What an action's body sees while it runs: the storage it reads and writes, the storage its
// changes go to, the entity it works on, its progress, sub-actions, and whether it was
// canceled. A context lives exactly as long as its run (a synchronous run) or its action
// object (an asynchronous action); sub-contexts live for their sub-action.
//
// Thread use: the body's thread calls everything; the main thread reads progress() and
// progressData() while it polls an asynchronous action.
class ActionContext {
public:
  // Receives the sub-action's progress reports instead of the action's progress signal.
  using ProgressCallback = std::function<void(float fraction, const Any& payload)>;

  ActionContext(detail::ActionState* state, Storage* storage, Storage* target, EntityId entity,
                detail::ActionStaging* staging, ProgressCallback progressCallback = {});
  ActionContext(const ActionContext&) = delete;
  ActionContext& operator=(const ActionContext&) = delete;
  ~ActionContext();

  // Runs a sub-action in this action, on the same storages and sharing its cancellation, for
  // `entity`; its progress goes to `onProgress` when given. A sub-action that may not run on
  // a worker thread, started from one, runs on the main thread during a later tick while
  // this thread waits.
  Result<Any> run(Any action, EntityId entity, ProgressCallback onProgress = {});
  // Runs a sub-action on a separate storage whose changes the caller merges into this
  // action's storage later; `storage` is its storage and this action's storage its target.
  Result<Any> run(Any action, Storage* storage, EntityId entity);
  // The typed form: R, or Result<R> for an action whose body may fail. A failure of an
  // action that cannot fail, or a value that is not an R, ends the process.
  template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
  typename detail::ActionTraits<T>::RunResult run(T action, EntityId entity = EntityId{0},
                                                  ProgressCallback onProgress = {});

  // Hands over partial results: commits the staged changes (on a worker: asks the main thread
  // to commit them and waits for its next poll, or until the action is canceled). A commit
  // the target refuses leaves the target unchanged and the changes staged: the run's final
  // commit writes them, or fails the run when they still do not fit. Returns whether the
  // action should go on.
  bool tick();
  // Whether the action should go on: false once it was canceled.
  bool shouldRun() const;

  // Reports progress, a fraction from 0 to 1 by convention.
  void setProgressFraction(float fraction);
  // Reports progress with a payload.
  void setProgress(float fraction, Any payload);
  // Seconds since progress was last reported (to throttle reports).
  double secondsSinceLastProgress() const;
  float progress() const noexcept { return m_progress.load(std::memory_order_relaxed); }
  // A copy of the last progress payload.
  Any progressData() const;

  // A handle of the action's entity in the storage the body works on.
  EntityHandle entity() const;
  EntityId entityId() const noexcept { return m_entity; }
  // The storage the body reads and writes.
  Storage* storage() const noexcept { return m_storage; }
  // The storage the changes are committed into.
  Storage* target() const noexcept { return m_target; }
  ActionRunner* runner() const noexcept;
  ResourceManager* resources() const noexcept;
  // The asynchronous action's id; 0 in a synchronous run.
  std::uint32_t actionId() const noexcept;
  bool isOnWorker() const noexcept;

private:
  friend class ActionRunner;
  friend class detail::AsyncActionThread;

  void reportProgress();

  detail::ActionState* m_state;
  Storage* m_storage;
  Storage* m_target;
  EntityId m_entity;
  detail::ActionStaging* m_staging;  // null where the storage is not staged over the target
  std::atomic<long long> m_tickTime{0};      // ns since 1970, stamped by tick()
  std::atomic<long long> m_progressTime{0};  // ns since 1970, stamped by progress reports
  std::atomic<float> m_progress{0.0f};
  Any m_progressData;  // under the state's lock when the body runs on a worker
  ProgressCallback m_progressCallback;
};

template <typename T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Any>)
typename detail::ActionTraits<T>::RunResult ActionContext::run(T action, EntityId entity, ProgressCallback onProgress) {
  using Traits = detail::ActionTraits<T>;
  using R = typename Traits::ResultType;
  Result<Any> res = run(Any(std::move(action)), entity, std::move(onProgress));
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

}  // namespace fyrne
