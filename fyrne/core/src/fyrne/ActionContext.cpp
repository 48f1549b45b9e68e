#include "fyrne/ActionContext.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "fyrne/ActionRunner.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/detail/ActionStaging.h"
#include "fyrne/detail/ActionState.h"

namespace fyrne {
namespace {

long long nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

ActionContext::ActionContext(detail::ActionState* state, Storage* storage, Storage* target, EntityId entity,
                             detail::ActionStaging* staging, ProgressCallback progressCallback)
    : m_state(state),
      m_storage(storage),
      m_target(target),
      m_entity(entity),
      m_staging(staging),
      m_progressCallback(std::move(progressCallback)) {
  FYRNE_ASSERT(state != nullptr);
}

ActionContext::~ActionContext() = default;

Result<Any> ActionContext::run(Any action, EntityId entity, ProgressCallback onProgress) {
  ActionContext sub(m_state, m_storage, m_target, entity, m_staging, std::move(onProgress));
  return m_state->runner->runNested(std::move(action), sub);
}

Result<Any> ActionContext::run(Any action, Storage* storage, EntityId entity) {
  ActionContext sub(m_state, storage, m_storage, entity, nullptr);
  return m_state->runner->runNested(std::move(action), sub);
}

bool ActionContext::tick() {
  if (m_state->onWorker) {
    // The main thread commits at its next poll and clears the flag.
    m_state->commitRequested.store(1, std::memory_order_release);
    while (m_state->commitRequested.load(std::memory_order_acquire) != 0 &&
           m_state->running.load(std::memory_order_acquire) != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else if (m_target != nullptr && m_staging != nullptr && m_staging->isStaged()) {
    // A refused commit leaves the target unchanged and the changes staged, as on a worker:
    // the run's final commit writes them, or fails the run when they still do not fit.
    static_cast<void>(m_staging->commit());
  }
  m_tickTime.store(nowNanoseconds(), std::memory_order_relaxed);
  return shouldRun();
}

bool ActionContext::shouldRun() const {
  return m_state->running.load(std::memory_order_acquire) != 0;
}

void ActionContext::setProgressFraction(float fraction) {
  m_progress.store(fraction, std::memory_order_relaxed);
  reportProgress();
}

void ActionContext::setProgress(float fraction, Any payload) {
  m_progress.store(fraction, std::memory_order_relaxed);
  if (m_state->onWorker) {
    std::scoped_lock lock(m_state->lock);
    m_progressData = std::move(payload);
  } else {
    m_progressData = std::move(payload);
  }
  reportProgress();
}

void ActionContext::reportProgress() {
  // Stamped for every report, so that a body throttles its reports the same way whether they go
  // to a parent's callback or to the runner.
  m_progressTime.store(nowNanoseconds(), std::memory_order_relaxed);
  if (m_progressCallback) {
    m_progressCallback(progress(), m_progressData);
    return;
  }
  m_state->progressChanged.store(1, std::memory_order_release);
}

double ActionContext::secondsSinceLastProgress() const {
  return static_cast<double>(nowNanoseconds() - m_progressTime.load(std::memory_order_relaxed)) / 1e9;
}

Any ActionContext::progressData() const {
  std::scoped_lock lock(m_state->lock);
  return m_progressData;
}

EntityHandle ActionContext::entity() const {
  return EntityHandle(m_entity, m_storage);
}

ActionRunner* ActionContext::runner() const noexcept {
  return m_state->runner;
}

ResourceManager* ActionContext::resources() const noexcept {
  return m_state->runner != nullptr ? m_state->runner->context().resources : nullptr;
}

std::uint32_t ActionContext::actionId() const noexcept {
  return m_state->actionId;
}

bool ActionContext::isOnWorker() const noexcept {
  return m_state->onWorker;
}

}  // namespace fyrne
