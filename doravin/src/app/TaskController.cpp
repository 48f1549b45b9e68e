#include "app/TaskController.h"

#include <spdlog/spdlog.h>

#include <string_view>
#include <utility>

#include "app/actions/PerformProductTaskDownloadStep.h"
#include "app/actions/PerformProductTaskExtractStep.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/detail/AsyncActionQueue.h"

namespace qeth::app {
namespace {

constexpr std::string_view kDownloadQueue = "download";
constexpr std::string_view kExtractQueue = "extract";

}  // namespace

struct TaskController::Pimpl {
  fyrne::SystemContext context;
  std::shared_ptr<spdlog::logger> logger;
  TelemetryService* telemetry = nullptr;

  fyrne::ActionRunner& runner() const { return *context.actionRunner; }

  // A step of the entity ended (or was cancelled).
  void onStepEnded(std::string_view step, fyrne::EntityId entity, const fyrne::Result<fyrne::Any>& outcome) const {
    logger->debug("{} step on {} ended{}", step, static_cast<std::uint32_t>(entity), outcome ? "" : " without success");
  }
};

TaskController::TaskController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                               TelemetryService* telemetry)
    : m_pimpl(std::make_shared<Pimpl>()) {
  m_pimpl->context = context;
  m_pimpl->logger = std::move(logger);
  m_pimpl->telemetry = telemetry;
}

TaskController::~TaskController() = default;

fyrne::Result<fyrne::Nothing> TaskController::initialize() {
  Pimpl& p = *m_pimpl;
  p.runner().setQueueLimit(kDownloadQueue, 2);
  p.runner().setQueueLimit(kExtractQueue, 1);
  // The runner keeps its finalizers for its whole life; they reach the controller only while it lives.
  const std::weak_ptr<Pimpl> weak = m_pimpl;
  (void)p.runner().registerActionFinalizer<actions::PerformProductTaskDownloadStep>(
      [weak](const fyrne::ActionContext* context, const actions::PerformProductTaskDownloadStep&,
             const fyrne::Result<fyrne::Any>& outcome) {
        if (auto pimpl = weak.lock()) {
          pimpl->onStepEnded("Download", context->entity().entity(), outcome);
        }
      });
  (void)p.runner().registerActionFinalizer<actions::PerformProductTaskExtractStep>(
      [weak](const fyrne::ActionContext* context, const actions::PerformProductTaskExtractStep&,
             const fyrne::Result<fyrne::Any>& outcome) {
        if (auto pimpl = weak.lock()) {
          pimpl->onStepEnded("Extract", context->entity().entity(), outcome);
        }
      });
  return fyrne::Nothing{};
}

void TaskController::tick() {}

void TaskController::shutdown() {
  Pimpl& p = *m_pimpl;
  for (std::string_view queue : {kDownloadQueue, kExtractQueue}) {
    p.runner().cancelQueue(queue, true);
    // The advance removes the ended actions and delivers their finished callbacks now, while the
    // controller still exists, rather than in a tick after it is gone.
    p.runner().getQueue(queue).update();
  }
}

}  // namespace qeth::app
