/*
 * Runs actions, either at once on the caller's thread or later through named queues whose bodies
 * may go to a thread pool. Both ways pass through the same chain: the action's function, then
 * hooks that may replace its value, then finalizers that see the outcome. A synchronous run stages
 * its storage changes and commits them at the end, with signals and error handlers around it. One
 * re-entrant runner lock covers queues, registrations and commits, and a thread that waits for a
 * worker must let it go completely, since the worker may need it to finish. The main thread moves
 * queued work forward by stepping the queues, and also serves workers while it waits for one of
 * them.
 */
#include "fyrne/ActionRunner.h"

#include <spdlog/logger.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/Hash.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/detail/ActionStaging.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "fyrne/detail/AsyncActionThread.h"
#include "fyrne/detail/RunnerLock.h"
#include "fyrne/platform/Mutex.h"
#include "fyrne/platform/ThreadPool.h"

namespace fyrne {
namespace {

constexpr std::string_view kDefaultQueue = "_default";
// Holds the actions that workers hand to the main thread. It has a queue of its own so that a
// waiting main thread can step these alone, without advancing ordinary queued work.
constexpr std::string_view kAutoDeferQueue = "_autodefer";

// Enough threads that the queues' limits ("app" 1, "asset" 1, "download" 2, "extract" 1,
// resource loads 2) and a few unlimited queues never wait for one another on a small machine.
std::size_t workerThreadBound() {
  // hardware_concurrency() may return 0 when the count is unknown, and the maximum covers that
  // too: 0 or 4 cores give 8 threads, 16 cores give 16.
  return std::max<std::size_t>(8, std::thread::hardware_concurrency());
}

// runBodyChain calls callAsAction without a check of its own, so each way into the runner tests
// the action here first.
bool isValidAction(const Any& action) {
  const TypeInfo& type = action.type();
  return type.isAction() && type.functions != nullptr && type.functions->callAsAction != nullptr;
}

// The callback lists of one action type. Lists are replaced, never changed in place, so a
// run keeps the snapshot it took even when a callback registers another one.
struct ActionCallbacks {
  std::vector<ActionRunner::Hook> hooks;  // the most recently registered first
  // In order of registration, unlike the hooks.
  std::vector<ActionRunner::Finalizer> finalizers;
};

// One set per action type, created when a sink for that type is first asked for. Publishing for a
// type without an entry costs one lookup.
struct ActionSignals {
  Signal<void(const Any&, const ActionContext&)> started;
  Signal<void(const Any&, const ActionContext&, const Result<Any>&)> finished;
  Signal<void(const Any&, const ActionContext&)> progress;
};

}  // namespace

// Members are destroyed in reverse order of declaration, so moving one changes what is still alive
// while another shuts down.
struct ActionRunner::Pimpl {
  explicit Pimpl(const SystemContext& systemContext)
      : context(systemContext), logger(getLogger("actionRunner")), pool(workerThreadBound()) {}

  SystemContext context;
  std::shared_ptr<spdlog::logger> logger;
  // Queue objects never move and are never removed while the runner lives.
  DenseMap<std::uint32_t, std::unique_ptr<detail::AsyncActionQueue>> queues{8};
  DenseMap<TypeId, std::shared_ptr<const ActionCallbacks>> actionHandlers{8};
  DenseMap<TypeId, std::shared_ptr<const std::vector<ErrorHandler>>> errorHandlers{8};
  // Guards the snapshots in actionHandlers alone: bodies on workers read them without the
  // runner's lock. A leaf lock: nothing else is taken or called while it is held.
  mutable Mutex tableMutex{LockRank::kLeaf, "ActionRunner::Pimpl::tableMutex"};
  // One counter serves every queue, so an action id is not repeated from one queue to the next.
  std::atomic<std::uint32_t> nextActionId{1};
  // Guards the queues, the callback lists and every queue operation. Lock order: this lock
  // before any storage's lock (commits run under it); a thread holding a storage's lock must
  // not take it (LockRank.h; the ranked lock checks it in builds with lock ranks).
  mutable detail::RunnerLock lock;
  // The map is node-based: adding a type, even from a callback during a publish, leaves the
  // signals of the other types where they are.
  std::unordered_map<TypeId, ActionSignals, Hash<TypeId>> signals;
  // Worker bodies run here; destroyed before the queues, after stopAll emptied them.
  platform::ThreadPool pool;
  // Only its expiry matters, the number is not read. Holders of the weak pointer from lifetime()
  // can tell from it whether the runner is still there.
  std::shared_ptr<const int> lifetime = std::make_shared<const int>(0);
  // Handles released where the runner's lock may not be taken (AsyncHandle::releaseAtRunnersStep),
  // destroyed by the next step or the stop. A leaf lock guards the list.
  Mutex releasedMutex{LockRank::kLeaf, "ActionRunner::Pimpl::releasedMutex"};
  std::vector<std::unique_ptr<AsyncHandle<Any>>> released;
  // Frees the values the last run's commits replaced, so that a run ends without waiting for
  // that; joined before the next run's is kept, and at the runner's end. Under `lock`.
  std::thread release;

  // Passing an empty thread just joins the last one. Destroying a std::thread that is still
  // joinable would terminate the program.
  ~Pimpl() { keepRelease(std::thread()); }

  // Joins before assigning, because assigning to a joinable std::thread terminates the program. At
  // most one release thread is therefore kept, and a run that ends while the previous release is
  // still busy waits for it here.
  void keepRelease(std::thread next) {
    if (release.joinable()) {
      release.join();
    }
    release = std::move(next);
  }

  // Returns a counted reference to the list, or null when the type has no callbacks. The caller
  // walks it after the table lock is gone, so a callback may register others without a deadlock.
  std::shared_ptr<const ActionCallbacks> callbacksOf(TypeId type) const {
    std::scoped_lock guard(tableMutex);
    auto it = actionHandlers.find(type);
    return it != actionHandlers.end() ? it->second : nullptr;
  }
};

ActionRunner::ActionRunner(const SystemContext& context) : m_pimpl(std::make_unique<Pimpl>(context)) {}

// Bodies are stopped while the runner is still whole. The lifetime token expires next, before any
// member is destroyed.
ActionRunner::~ActionRunner() {
  stopAll();
  m_pimpl->lifetime.reset();
}

const SystemContext& ActionRunner::context() const noexcept {
  return m_pimpl->context;
}

const std::shared_ptr<spdlog::logger>& ActionRunner::logger() const noexcept {
  return m_pimpl->logger;
}

std::weak_ptr<const void> ActionRunner::lifetime() const noexcept {
  return m_pimpl->lifetime;
}

// Together with unlock this lets callers use std::scoped_lock on the runner itself. It is the same
// re-entrant lock that the methods take, so calling them while holding it is fine.
void ActionRunner::lock() const {
  m_pimpl->lock.lock();
}

void ActionRunner::unlock() const {
  m_pimpl->lock.unlock();
}

Storage* ActionRunner::defaultStorage() const {
  FYRNE_ASSERT(m_pimpl->context.storage != nullptr);
  return m_pimpl->context.storage;
}

// ---- running ----------------------------------------------------------------------------------

Result<Any> ActionRunner::run(Any action, EntityId entity) {
  return run(std::move(action), defaultStorage(), entity);
}

// An invalid action returns before anything is published. Otherwise the order is: constraints,
// started signal, body with hooks and finalizers, commit or error handlers, finished signal. The
// started listeners thus see the action with its field constraints already applied.
Result<Any> ActionRunner::run(Any action, Storage* storage, EntityId entity) {
  if (!isValidAction(action)) {
    m_pimpl->logger->error("Can not run \"{}\" because it's not a valid Action", action.type().name);
    return Error("Not a valid Action");
  }
  FYRNE_ASSERT(storage != nullptr);
  // Declared outside the block so that it outlives the lock and the staging; the text is replaced
  // by the outcome of the chain.
  Result<Any> result = Error("Not a valid Action");
  {
    // Held for the whole run, the body included. A body that calls run again on this thread enters
    // the lock a second time.
    std::scoped_lock guard(m_pimpl->lock);
    action.applyFieldConstraints();
    detail::ActionStaging staging(*storage);
    detail::ActionState state;
    state.runner = this;
    ActionContext context(&state, staging.storage(), storage, entity, &staging);
    publishStarted(action, context);
    result = runBodyChain(action, context);
    // After an error nothing more is committed, and what is still staged is dropped at the end of
    // the block. Changes that the body already committed through tick() stay in the target.
    if (result.hasError()) {
      // The commit comes after the finalizers, so they saw the outcome of the body and hooks. The
      // finished signal below carries the outcome with the commit taken into account.
      runErrorHandlers(action, result.error());
    } else if (Result<Nothing> committed = staging.commit(); !committed) {
      // The target refused the staged changes (and is unchanged): the run failed after all.
      result = committed.error();
      runErrorHandlers(action, result.error());
    }
    publishFinished(action, context, result);
    if (std::thread release = staging.takeRelease(); release.joinable()) {
      m_pimpl->keepRelease(std::move(release));
    }
    // The context, the state and uncommitted staged changes go here, still under the lock.
  }
  return result;
}

// Shared by synchronous, nested and worker runs. Hooks need a value and a run that is still
// wanted, while finalizers are called for errors and stopped runs as well. It commits nothing and
// publishes nothing; that is left to the callers.
Result<Any> ActionRunner::runBodyChain(const Any& action, ActionContext& context) const {
  Result<Any> outcome = action.type().functions->callAsAction(action, context);
  if (outcome.hasValue() && context.shouldRun()) {
    runHooks(action, &context, outcome);
  }
  runFinalizers(action, &context, outcome);
  return outcome;
}

// Expects an outcome that holds a value. Each hook takes the value of the one before and returns
// the next: with A registered before B and a body that returns 3, B receives 3 and A receives what
// B returned. The first error, or a stop of the run, ends the chain and leaves the latest outcome.
void ActionRunner::runHooks(const Any& action, ActionContext* context, Result<Any>& outcome) const {
  const std::shared_ptr<const ActionCallbacks> callbacks = m_pimpl->callbacksOf(action.type().id);
  if (!callbacks) {
    return;
  }
  for (const Hook& hook : callbacks->hooks) {
    Any value = std::move(outcome).value();
    outcome = hook(action, context, std::move(value));
    if (outcome.hasError() || !context->shouldRun()) {
      return;
    }
  }
}

// Takes its own snapshot after the hooks, so a finalizer registered for this type by the body or
// by a hook already runs in the same chain.
void ActionRunner::runFinalizers(const Any& action, const ActionContext* context, const Result<Any>& outcome) const {
  const std::shared_ptr<const ActionCallbacks> callbacks = m_pimpl->callbacksOf(action.type().id);
  if (!callbacks) {
    return;
  }
  for (const Finalizer& finalizer : callbacks->finalizers) {
    finalizer(action, context, outcome);
  }
}

// Handlers are chosen by the type of the error's payload, not by the action. An error whose
// payload has no valid type finds none and gives false. When there are handlers, each one is
// called in order of registration and the result is true.
bool ActionRunner::runErrorHandlers(const Any& action, const Error& error) const {
  const Any& payload = error.payload();
  std::shared_ptr<const std::vector<ErrorHandler>> handlers;
  {
    std::scoped_lock guard(m_pimpl->lock);
    auto it = m_pimpl->errorHandlers.find(payload.type().id);
    if (payload.type().isValid() && it != m_pimpl->errorHandlers.end()) {
      handlers = it->second;
    }
  }
  if (!handlers || handlers->empty()) {
    return false;
  }
  // Checked only once handlers are found, so an error that nobody handles may be reported from any
  // thread.
  FYRNE_ASSERT(debug::ProfilerUtil::isMainThread());
  for (const ErrorHandler& handler : *handlers) {
    handler(action, payload);
  }
  return true;
}

// Here `parent` is the context that ActionContext::run made for the nested action, sharing the
// state of the outer run. Whether the run is on a worker and whether it was stopped are therefore
// the same for both.
Result<Any> ActionRunner::runNested(Any action, ActionContext& parent) {
  if (!isValidAction(action)) {
    m_pimpl->logger->error("Can not run \"{}\" because it's not a valid Action", action.type().name);
    return Error("Not a valid Action");
  }
  action.applyFieldConstraints();
  if (!parent.isOnWorker() || action.type().isWorkerSafe()) {
    // Nested runs publish nothing, call no error handlers and commit nothing: their changes
    // stay in the parent's storage.
    return runBodyChain(action, parent);
  }
  return deferToMainThread(std::move(action), parent);
}

// Blocks the worker until the main thread has run the action. The main thread itself must not come
// here: it would wait for a step that only it can make.
Result<Any> ActionRunner::deferToMainThread(Any action, ActionContext& parent) {
  FYRNE_ASSERT(!debug::ProfilerUtil::isMainThread(), "Attempted to defer action to main thread from main thread");
  m_pimpl->logger->trace("  running nested Action deferred to main thread \"{}\"", action.type().name);
  std::optional<AsyncHandle<Any>> handle;
  {
    std::scoped_lock guard(m_pimpl->lock);
    // Uses the parent's storage rather than the default one, so the nested action works on the
    // data its parent sees. The last argument keeps it off the pool.
    Result<AsyncHandle<Any>> prepared =
        runAsync(getQueue(kAutoDeferQueue), std::move(action), parent.storage(), parent.entityId(), false);
    if (!prepared) {
      return prepared.error();
    }
    handle.emplace(std::move(prepared).value());
  }
  // The main thread runs the action in a later tick (or while it waits for a worker).
  for (;;) {
    {
      // Held just for the look at the state. The sleep below is outside it, otherwise the main
      // thread could not step the queue and the wait would not end.
      std::scoped_lock guard(m_pimpl->lock);
      detail::AsyncActionThread* deferred = findAsyncAction(handle->queueId(), handle->actionId());
      // An action that is no longer in its queue has ended too. The comparison relies on the order
      // of the enum: states declared after kCancelRequested count as ended.
      if (deferred == nullptr || deferred->state() > detail::AsyncActionThread::State::kCancelRequested) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A stopped parent takes its deferred action with it, so that it does not run later for
    // nobody.
    if (!parent.shouldRun()) {
      handle->cancel(true);
      return Error("Action was canceled");
    }
  }
  std::optional<Result<Any>> result = handle->result();
  if (!result) {
    return Error("Action was canceled");
  }
  return std::move(*result);
}

// The task owns the action but only points to the context, so the caller must keep the context
// alive until the future is ready. The future is shared because waiters such as cancelQueue keep
// copies of it. A standard exception from the body becomes an Error with its text.
std::shared_future<Result<Any>> ActionRunner::launchOnWorker(Any action, ActionContext& context) {
  return m_pimpl->pool
      .submit([this, action = std::move(action), context = &context]() -> Result<Any> {
        try {
          return runBodyChain(action, *context);
        } catch (const std::exception& exception) {
          return Error(std::string(exception.what()));
        }
      })
      .share();
}

Result<AsyncHandle<Any>> ActionRunner::runAsync(Any action, EntityId entity) {
  return runAsync(getQueue(kDefaultQueue), std::move(action), defaultStorage(), entity, true);
}

Result<AsyncHandle<Any>> ActionRunner::runAsync(std::string_view queueName, Any action, EntityId entity) {
  return runAsync(getQueue(queueName), std::move(action), defaultStorage(), entity, true);
}

// The lock is held from the checks to the connected handle, so no other thread can step the queue
// between adding the action and connecting.
Result<AsyncHandle<Any>> ActionRunner::runAsync(detail::AsyncActionQueue& queue, Any action, Storage* storage,
                                                EntityId entity, bool allowWorker) {
  std::scoped_lock guard(m_pimpl->lock);
  if (!isValidAction(action)) {
    m_pimpl->logger->error("Can not run \"{}\" async since it's not a valid Action", action.type().name);
    FYRNE_ASSERT(false);
  }
  // Both the type and the caller must agree; otherwise the body runs in the main thread's steps.
  const bool onWorker = action.type().isWorkerSafe() && allowWorker;
  action.applyFieldConstraints();
  FYRNE_ASSERT(storage != nullptr);
  auto thread = std::make_unique<detail::AsyncActionThread>(*this, storage, entity);
  const std::uint32_t actionId = m_pimpl->nextActionId.fetch_add(1);
  // Taken before the action is moved away, for the log line below.
  const std::string_view typeName = action.type().name;
  Result<Nothing> prepared = thread->prepare(std::move(action), queue.id(), actionId, onWorker);
  if (!prepared) {
    m_pimpl->logger->error("Failed to prepare async action \"{}\": {}", typeName, prepared.error());
    FYRNE_ASSERT(false);
  }
  queue.add(std::move(thread));
  // The handle gets ids rather than the thread object, since an action can leave its queue while
  // handles to it remain. findAsyncAction then gives null.
  AsyncHandle<Any> handle(this, queue.id(), actionId, entity);
  handle.connect();
  return handle;
}

// ---- queues -----------------------------------------------------------------------------------

detail::AsyncActionQueue& ActionRunner::getQueue(std::string_view name) {
  // Creates the queue on first use. The returned reference stays good after the lock is released,
  // because queues are not removed while the runner lives.
  std::scoped_lock guard(m_pimpl->lock);
  std::unique_ptr<detail::AsyncActionQueue>& queue = m_pimpl->queues[detail::AsyncActionQueue::idOf(name)];
  if (!queue) {
    queue = std::make_unique<detail::AsyncActionQueue>(std::string(name));
  }
  return *queue;
}

// Takes no lock, so the caller must hold the runner's. It does not create a queue: asking about an
// unknown name leaves no trace.
detail::AsyncActionQueue* ActionRunner::findQueue(std::string_view name) const {
  auto it = m_pimpl->queues.find(detail::AsyncActionQueue::idOf(name));
  return it != m_pimpl->queues.end() ? it->second.get() : nullptr;
}

detail::AsyncActionQueue* ActionRunner::findQueueById(std::uint32_t queueId) const {
  auto it = m_pimpl->queues.find(queueId);
  return it != m_pimpl->queues.end() ? it->second.get() : nullptr;
}

void ActionRunner::setQueueLimit(std::string_view name, int limit) {
  std::scoped_lock guard(m_pimpl->lock);
  // Creates the queue if needed, so a limit can be set before the first action arrives.
  getQueue(name).setLimit(limit);
}

std::size_t ActionRunner::queueSize(std::string_view name) const {
  std::scoped_lock guard(m_pimpl->lock);
  const detail::AsyncActionQueue* queue = findQueue(name);
  return queue != nullptr ? queue->size() : 0;
}

// Requests every cancellation first and waits afterwards, so the bodies wind down side by side:
// three that each need a second to stop take about one second, not three. The futures are
// collected because waiting lets go of the lock, and the queue may change meanwhile. Returns the
// size from before the cancellation, or 0 for an unknown queue.
std::size_t ActionRunner::cancelQueue(std::string_view name, bool wait) {
  std::scoped_lock guard(m_pimpl->lock);
  detail::AsyncActionQueue* queue = findQueue(name);
  if (queue == nullptr) {
    return 0;
  }
  const std::size_t count = queue->size();
  std::vector<std::shared_future<Result<Any>>> bodies;
  for (detail::AsyncActionThread* action : queue->actions()) {
    if (auto body = action->cancel(wait)) {
      bodies.push_back(std::move(*body));
    }
  }
  for (const auto& body : bodies) {
    waitForBody(body, true);
  }
  return count;
}

Result<AsyncHandle<Any>> ActionRunner::findInQueue(std::string_view name, TypeId type,
                                                   std::optional<EntityId> entity) {
  std::scoped_lock guard(m_pimpl->lock);
  detail::AsyncActionQueue* queue = findQueue(name);
  if (queue == nullptr) {
    return Error("Queue not found");
  }
  for (detail::AsyncActionThread* action : queue->actions()) {
    // Without an entity, an action of this type on any entity matches. The first match in the
    // queue's order wins.
    if (action->hasEnded() || action->typeId() != type || (entity && action->entity() != *entity)) {
      continue;
    }
    AsyncHandle<Any> handle(this, queue->id(), action->id(), action->entity());
    handle.connect();
    return handle;
  }
  return Error("Action not found in queue");
}

// The pointer is only good while the runner's lock is held, so callers that use it take the lock
// around this call and keep it.
detail::AsyncActionThread* ActionRunner::findAsyncAction(std::uint32_t queueId, std::uint32_t actionId) const {
  std::scoped_lock guard(m_pimpl->lock);
  auto it = m_pimpl->queues.find(queueId);
  return it != m_pimpl->queues.end() ? it->second->find(actionId) : nullptr;
}

void ActionRunner::cancelAction(std::uint32_t queueId, std::uint32_t actionId, bool wait) {
  std::scoped_lock guard(m_pimpl->lock);
  detail::AsyncActionThread* action = findAsyncAction(queueId, actionId);
  if (action == nullptr) {
    return;
  }
  if (auto body = action->cancel(wait)) {
    waitForBody(*body, true);
  }
}

// Anything read from the queues before this call may be out of date after it, since other threads
// can take the lock during the wait.
void ActionRunner::waitForBody(const std::shared_future<Result<Any>>& future, bool serve) const {
  // A worker may need the lock (to defer a sub-action, or to return at all) before its body
  // can return, so every level this thread holds is let go while it waits.
  const int depth = m_pimpl->lock.releaseAll();
  // Deferred actions and requested commits belong to the main thread, so a wait on another thread
  // only polls.
  const bool serving = serve && debug::ProfilerUtil::isMainThread();
  while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    if (serving) {
      serveWaitingWorkers();
    }
  }
  // Restores the same number of levels, as the callers' guards each still release one. When
  // cancelQueue is called from inside a synchronous run, two levels are let go and two are taken
  // back.
  m_pimpl->lock.reacquire(depth);
}

// Unblocks the two places where a worker waits for the main thread: tick(), which wants a commit,
// and deferToMainThread, which wants its action run. Without it, the awaited worker and the
// waiting main thread could block each other.
void ActionRunner::serveWaitingWorkers() const {
  std::scoped_lock guard(m_pimpl->lock);
  std::vector<detail::AsyncActionQueue*> queues;
  for (const auto& [id, queue] : m_pimpl->queues) {
    queues.push_back(queue.get());
  }
  for (detail::AsyncActionQueue* queue : queues) {
    queue->serveCommitRequests();
  }
  if (detail::AsyncActionQueue* deferred = findQueue(kAutoDeferQueue)) {
    deferred->update();
  }
}

// Takes only the leaf lock, which is what allows the call where the runner's lock is out of reach.
void ActionRunner::keepReleasedHandle(std::unique_ptr<AsyncHandle<Any>> handle) {
  std::scoped_lock guard(m_pimpl->releasedMutex);
  m_pimpl->released.push_back(std::move(handle));
}

void ActionRunner::destroyReleasedHandles() {
  std::vector<std::unique_ptr<AsyncHandle<Any>>> released;
  {
    std::scoped_lock guard(m_pimpl->releasedMutex);
    // Swapped out so that the handles are destroyed after the leaf lock is released; their
    // destruction takes the runner's lock, which must not happen under a leaf lock.
    released.swap(m_pimpl->released);
  }
  // Each disconnects under the runner's lock, which this thread holds.
  released.clear();
}

void ActionRunner::advanceQueues() {
  std::scoped_lock guard(m_pimpl->lock);
  destroyReleasedHandles();
  // Callbacks may create queues; the snapshot keeps this walk valid.
  std::vector<detail::AsyncActionQueue*> queues;
  for (const auto& [id, queue] : m_pimpl->queues) {
    queues.push_back(queue.get());
  }
  for (detail::AsyncActionQueue* queue : queues) {
    queue->update();
  }
}

// Cancels in all queues first, then waits, as cancelQueue does, but serves no commits or deferred
// actions meanwhile. Workers blocked in tick() or deferToMainThread leave their loops once their
// run is marked as stopped.
void ActionRunner::stopAll() {
  std::scoped_lock guard(m_pimpl->lock);
  destroyReleasedHandles();
  std::vector<std::shared_future<Result<Any>>> bodies;
  for (const auto& [id, queue] : m_pimpl->queues) {
    for (detail::AsyncActionThread* action : queue->actions()) {
      if (auto body = action->cancel(true)) {
        bodies.push_back(std::move(*body));
      }
    }
  }
  for (const auto& body : bodies) {
    waitForBody(body, false);
  }
  // Cleared only after the waits, because a body on the pool still points to its context until it
  // returns.
  for (const auto& [id, queue] : m_pimpl->queues) {
    queue->clear();
  }
}

// ---- registration -----------------------------------------------------------------------------

Result<Nothing> ActionRunner::addHook(const TypeInfo& type, Hook hook) {
  if (!hook) {
    m_pimpl->logger->error("Can't register action hook, incompatible type or type not registered");
    return Error("Can't register action hook, incompatible type or type not registered");
  }
  std::scoped_lock guard(m_pimpl->lock);
  // Taken after the runner's lock, in the same order wherever both are held.
  std::scoped_lock tables(m_pimpl->tableMutex);
  std::shared_ptr<const ActionCallbacks>& entry = m_pimpl->actionHandlers[type.id];
  auto updated = entry ? std::make_shared<ActionCallbacks>(*entry) : std::make_shared<ActionCallbacks>();
  // Inserted at the front: registering A and then B gives the list B, A.
  updated->hooks.insert(updated->hooks.begin(), std::move(hook));
  // Runs that already took the old list keep it alive until they are done with it; later snapshots
  // get the new one.
  entry = std::move(updated);
  return Nothing{};
}

Result<Nothing> ActionRunner::addFinalizer(const TypeInfo& type, Finalizer finalizer) {
  if (!finalizer) {
    m_pimpl->logger->error("Can't register action finalizer, incompatible type or type not registered");
    return Error("Can't register action finalizer, incompatible type or type not registered");
  }
  std::scoped_lock guard(m_pimpl->lock);
  std::scoped_lock tables(m_pimpl->tableMutex);
  std::shared_ptr<const ActionCallbacks>& entry = m_pimpl->actionHandlers[type.id];
  auto updated = entry ? std::make_shared<ActionCallbacks>(*entry) : std::make_shared<ActionCallbacks>();
  // Appended to a copy, so finalizers run in the order they were added and a walk in progress is
  // not disturbed.
  updated->finalizers.push_back(std::move(finalizer));
  entry = std::move(updated);
  return Nothing{};
}

// Here `type` is the type of an error's payload, not of an action. The table lock is not needed,
// since runErrorHandlers reads this map under the runner's lock.
Result<Nothing> ActionRunner::addErrorHandler(const TypeInfo& type, ErrorHandler handler) {
  if (!handler) {
    m_pimpl->logger->error("Can't register action error handler, the error type is not registered");
    return Error("Can't register action error handler, the error type is not registered");
  }
  std::scoped_lock guard(m_pimpl->lock);
  std::shared_ptr<const std::vector<ErrorHandler>>& entry = m_pimpl->errorHandlers[type.id];
  auto updated = entry ? std::make_shared<std::vector<ErrorHandler>>(*entry)
                       : std::make_shared<std::vector<ErrorHandler>>();
  updated->push_back(std::move(handler));
  entry = std::move(updated);
  return Nothing{};
}

// ---- signals ----------------------------------------------------------------------------------

ActionRunner::StartedSink ActionRunner::onActionStarted(TypeId type) {
  FYRNE_ASSERT(debug::ProfilerUtil::isMainThread());
  std::scoped_lock guard(m_pimpl->lock);
  // Creates the type's entry if there is none, which is what makes the publish functions find it
  // from then on.
  return StartedSink{m_pimpl->signals[type].started};
}

ActionRunner::FinishedSink ActionRunner::onActionFinished(TypeId type) {
  FYRNE_ASSERT(debug::ProfilerUtil::isMainThread());
  std::scoped_lock guard(m_pimpl->lock);
  return FinishedSink{m_pimpl->signals[type].finished};
}

ActionRunner::ProgressSink ActionRunner::onActionProgress(TypeId type) {
  FYRNE_ASSERT(debug::ProfilerUtil::isMainThread());
  std::scoped_lock guard(m_pimpl->lock);
  return ProgressSink{m_pimpl->signals[type].progress};
}

// Takes no lock and relies on the caller to hold the runner's, as run does, because asking for a
// sink can add entries to the same map.
void ActionRunner::publishStarted(const Any& action, const ActionContext& context) const {
  auto it = m_pimpl->signals.find(action.type().id);
  if (it != m_pimpl->signals.end()) {
    it->second.started.publish(action, context);
  }
}

// In a synchronous run this comes after the commit and any error handlers, so listeners get the
// final outcome.
void ActionRunner::publishFinished(const Any& action, const ActionContext& context, const Result<Any>& outcome) const {
  auto it = m_pimpl->signals.find(action.type().id);
  if (it != m_pimpl->signals.end()) {
    it->second.finished.publish(action, context, outcome);
  }
}

void ActionRunner::publishProgress(const Any& action, const ActionContext& context) const {
  // Looked up with find, so that reporting progress does not create entries for types without
  // listeners.
  auto it = m_pimpl->signals.find(action.type().id);
  if (it != m_pimpl->signals.end()) {
    it->second.progress.publish(action, context);
  }
}

}  // namespace fyrne
