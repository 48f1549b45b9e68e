// The task controller's per-tick pass while both step queues are full, on 1,000 tasks against
// the same pass on 100 tasks in a second system, timed side by side: the pass checks the queue
// sizes before anything else and does not re-sort an unchanged group, so the counter "ratio"
// (1,000 tasks / 100 tasks) stays near 10.
#include <benchmark/benchmark.h>

#include <memory>

#include "Ratio.h"
#include "app/TaskController.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/model/AppState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "fyrne/core/SingletonTag.h"
#include "support/AppTestHost.h"

namespace {

using fyrne::EntityId;
using namespace qeth::app;

// A started system whose data root holds `count` tasks of three packages each, none of them
// started, and whose queues "download" and "extract" are full of steps that never advance.
class TaskSystem {
public:
  explicit TaskSystem(int count) {
    m_host = std::make_unique<fyrne::testing::TestHost>();
    (void)qeth::app::testing::GuiTestHooks::load(m_host->system());
    (void)m_host->system().loadModule<qeth::app::testing::AppTestModule>();
    (void)m_host->system().start();
    fyrne::Storage& storage = m_host->system().storage();
    const EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
    (void)storage.assignOrUpdate(root, model::AppState{AppStatus::kOnline});
    m_controller = std::make_unique<TaskController>(m_host->system().context(), fyrne::getLogger("app.tasks"), nullptr);
    (void)m_controller->initialize();
    fyrne::ActionRunner& runner = m_host->runner();
    (void)runner.runAsync("download", actions::PerformProductTaskDownloadStep{}, root);
    (void)runner.runAsync("download", actions::PerformProductTaskDownloadStep{}, root);
    (void)runner.runAsync("extract", actions::PerformProductTaskCleanupStep{}, root);
    for (int index = 0; index < count; ++index) {
      const EntityId entity = storage.create();
      (void)storage.setParent(entity, root);
      model::ProductInstallData plan;
      for (long long id = 1; id <= 3; ++id) {
        qeth::cloud::model::Package package;
        package.id = id;
        package.size = 1000;
        plan.packages.push_back(package);
      }
      model::ProductTask task;
      task.queueOrder = index % 17;
      task.tempPath = fyrne::Path("/tmp");
      task.installPath = fyrne::Path("/tmp/product");
      (void)storage.assignOrUpdate(entity, model::LocalProductVariant{});
      (void)storage.assignOrUpdate(entity, std::move(plan));
      (void)storage.assignOrUpdate(entity, std::move(task));
    }
    // The first passes see the new tasks and sort the group once.
    m_controller->onProductTasksChanged();
    m_controller->onProductTasksChanged();
  }

  TaskController& controller() { return *m_controller; }

private:
  std::unique_ptr<fyrne::testing::TestHost> m_host;
  std::unique_ptr<TaskController> m_controller;
};

void BM_TaskPassWithFullQueues(benchmark::State& state) {
  static TaskSystem* small = new TaskSystem(100);
  static TaskSystem* large = new TaskSystem(1000);
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([] { large->controller().onProductTasksChanged(); }, [] { small->controller().onProductTasksChanged(); });
  }
}
BENCHMARK(BM_TaskPassWithFullQueues)->UseManualTime();

}  // namespace
