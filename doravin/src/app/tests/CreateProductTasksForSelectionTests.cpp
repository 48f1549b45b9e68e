// Creating product tasks for the selected products: which products are evaluated, their results,
// the space the whole selection needs, progress and stopping, and creating all tasks at once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/data/GetTempPath.h"
#include "app/actions/tasks/CreateProductTasksForSelection.h"
#include "app/model/AppData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/detail/ActionState.h"
#include "support/ProductTaskTest.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using actions::CreateProductTasksForSelection;
using fyrne::EntityId;
using model::ProductTaskCreationProgress;
using model::ProductTaskPreparationResult;
using testing::getRoute;
using testing::kMiB;
using testing::listingAnswer;
using testing::listedFile;
using testing::package;
using testing::packagesAnswer;
using Issue = ProductTaskIssue;
using Issues = std::vector<ProductTaskIssue>;

constexpr unsigned long long kGB = 1000000000ULL;
constexpr unsigned long long kMB = 1000000ULL;

CreateProductTasksForSelection selection(ProductTaskKind kind, bool doCreateTasks = false) {
  CreateProductTasksForSelection action;
  action.taskKind = kind;
  action.doCreateTasks = doCreateTasks;
  return action;
}

// A result no run makes: shows which results a run left alone.
ProductTaskPreparationResult staleResult() {
  ProductTaskPreparationResult result;
  result.errorKind = ProductTaskErrorKind::kUnknownError;
  return result;
}

class CreateProductTasksForSelectionTest : public testing::ProductTaskTest {
protected:
  // One progress report of the run and when it arrived.
  struct Report {
    float fraction;
    ProductTaskCreationProgress progress;
    std::chrono::system_clock::time_point time;
  };

  // Starts with the package lists answered in turn, one per product whose plan is not stored yet,
  // a listing under "A" for the packages 1 to 9, and AppData on the data root.
  void startWithPackages(const std::vector<json>& packageLists) {
    json routes = {{getRoute("/packages"), packageLists}};
    for (int id = 1; id <= 9; ++id) {
      routes[getRoute("/packages/" + std::to_string(id) + "/files")] =
          json::array({listingAnswer({listedFile("A/a.wav")})});
    }
    startWith(routes);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppData{}).hasValue());
  }

  EntityId addSelected(long long variantId, std::string name) {
    const EntityId product = addProduct(variantId, std::move(name));
    EXPECT_TRUE(storage().assignOrUpdate(product, model::ProductSelectedTag{}).hasValue());
    return product;
  }

  fyrne::Result<fyrne::Nothing> runSelection(const CreateProductTasksForSelection& action) {
    return runner().run(action, m_root);
  }

  // Runs the body in a context of the test's own, on the main storage, collecting its progress
  // reports; `onReport` may stop the run through the state it is given.
  fyrne::Result<fyrne::Nothing> runCollecting(
      const CreateProductTasksForSelection& action, std::vector<Report>& reports,
      const std::function<void(fyrne::detail::ActionState&, const Report&)>& onReport = {}) {
    fyrne::detail::ActionState state;
    state.runner = &runner();
    const auto collect = [&](float fraction, const fyrne::Any& payload) {
      const auto* progress = payload.tryGet<ProductTaskCreationProgress>();
      ASSERT_NE(progress, nullptr) << "a report without its progress record";
      reports.push_back({fraction, *progress, std::chrono::system_clock::now()});
      if (onReport) {
        onReport(state, reports.back());
      }
    };
    fyrne::ActionContext context(&state, &storage(), nullptr, m_root, nullptr, collect);
    return action(context);
  }

  std::optional<ProductTaskPreparationResult> resultOf(EntityId product) {
    return componentOf<ProductTaskPreparationResult>(product);
  }

  // Expects the result that a product without findings gets.
  void expectStartable(EntityId product) {
    const auto result = resultOf(product);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->errorKind, ProductTaskErrorKind::kNone);
    EXPECT_TRUE(result->issues.empty());
    EXPECT_TRUE(result->canStart);
  }

  std::size_t packageRequests() const { return m_api->requestsTo(testing::apiPath("/packages")).size(); }
};

TEST_F(CreateProductTasksForSelectionTest, RefusalsBeforeAnyProduct) {
  startWithPackages({packagesAnswer({package(1, 1000)})});
  const EntityId product = addSelected(20, "Strings");

  struct Row {
    const char* label;
    AppStatus status;
    bool onProduct;  // run on the product instead of the data root
    ProductTaskKind kind;
    std::string error;
  };
  const Row rows[] = {
      {"offline", AppStatus::kOffline, false, ProductTaskKind::kDownload,
       "The action can not be performed at this time"},
      {"the gate comes before the task kind", AppStatus::kOffline, false, ProductTaskKind::kUnknown,
       "The action can not be performed at this time"},
      {"not on the data root", AppStatus::kOnline, true, ProductTaskKind::kDownload, "Application data not found"},
      {"unknown task kind", AppStatus::kOnline, false, ProductTaskKind::kUnknown, "Invalid product task"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setStatus(row.status);
    const auto result = runner().run(selection(row.kind), row.onProduct ? product : m_root);
    ASSERT_FALSE(result);
    const auto* error = result.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(error, nullptr) << result.error().message();
    EXPECT_EQ(error->details, row.error);
    EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
  }
  EXPECT_FALSE(resultOf(product));
  EXPECT_EQ(packageRequests(), 0U);
}

// Only selected products without a task, with a version to install and in the state the task
// kind needs are evaluated; the others keep whatever result they had.
TEST_F(CreateProductTasksForSelectionTest, WhichSelectedProductsAreEvaluated) {
  startWithPackages({packagesAnswer({package(1, 1000, 2000)})});

  const auto withTask = [this](EntityId product, ProductTaskPhase phase) {
    model::ProductTask task;
    task.phase = phase;
    EXPECT_TRUE(storage().assignOrUpdate(product, task).hasValue());
  };
  const auto installed = [this](EntityId product, bool updateAvailable) {
    const std::string name = storage().get<model::ProductVariant>(product)->value()->productName;
    install(product, disk("installed/" + name), 7);
    if (updateAvailable) {
      EXPECT_TRUE(storage().assignOrUpdate(product, model::ProductUpdateAvailableTag{}).hasValue());
    }
  };
  const auto withoutVersion = [this](EntityId product) {
    EXPECT_TRUE(storage().remove(product, fyrne::typeInfo<model::AvailableProductVariantVersion>().id));
  };
  struct Row {
    const char* label;
    std::function<void(EntityId)> setUp;
    bool selected;
    bool forDownload;
    bool forUpdate;
  };
  const std::vector<Row> rows = {
      {"new", [](EntityId) {}, true, true, false},
      {"not selected", [](EntityId) {}, false, false, false},
      {"unfinished task", [&](EntityId p) { withTask(p, ProductTaskPhase::kPending); }, true, false, false},
      {"finished task, update available",
       [&](EntityId p) {
         installed(p, true);
         withTask(p, ProductTaskPhase::kComplete);
       },
       true, false, false},
      {"no version", withoutVersion, true, false, false},
      {"installed, update available, no version",
       [&](EntityId p) {
         installed(p, true);
         withoutVersion(p);
       },
       true, false, false},
      {"installed", [&](EntityId p) { installed(p, false); }, true, false, false},
      {"installed, update available", [&](EntityId p) { installed(p, true); }, true, false, true},
      {"update available, not installed",
       [&](EntityId p) { EXPECT_TRUE(storage().assignOrUpdate(p, model::ProductUpdateAvailableTag{}).hasValue()); },
       true, true, false},
  };
  std::vector<EntityId> products;
  long long id = 20;
  for (const Row& row : rows) {
    const std::string name = "P" + std::to_string(++id);
    products.push_back(row.selected ? addSelected(id, name) : addProduct(id, name));
    row.setUp(products.back());
  }

  for (const ProductTaskKind kind : {ProductTaskKind::kDownload, ProductTaskKind::kUpdate}) {
    SCOPED_TRACE(kind == ProductTaskKind::kDownload ? "download" : "update");
    for (const EntityId product : products) {
      ASSERT_TRUE(storage().assignOrUpdate(product, staleResult()).hasValue());
    }
    const auto result = runSelection(selection(kind));
    ASSERT_TRUE(result) << describe(result);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].label);
      const bool evaluated = kind == ProductTaskKind::kDownload ? rows[i].forDownload : rows[i].forUpdate;
      if (evaluated) {
        expectStartable(products[i]);
      } else {
        EXPECT_EQ(resultOf(products[i])->errorKind, ProductTaskErrorKind::kUnknownError);
      }
    }
  }
}

// Without a product to evaluate the run succeeds at once; only a run that creates tasks clears
// the earlier results.
TEST_F(CreateProductTasksForSelectionTest, NothingToEvaluate) {
  startWithPackages({packagesAnswer({package(1, 1000)})});
  const EntityId busy = addSelected(20, "Strings");
  model::ProductTask task;
  task.phase = ProductTaskPhase::kActive;
  ASSERT_TRUE(storage().assignOrUpdate(busy, task).hasValue());
  const EntityId other = addProduct(21, "Brass");

  for (const bool doCreateTasks : {false, true}) {
    SCOPED_TRACE(doCreateTasks ? "creating tasks" : "evaluating only");
    ASSERT_TRUE(storage().assignOrUpdate(busy, staleResult()).hasValue());
    ASSERT_TRUE(storage().assignOrUpdate(other, staleResult()).hasValue());
    std::vector<Report> reports;
    const auto result = runCollecting(selection(ProductTaskKind::kDownload, doCreateTasks), reports);
    ASSERT_TRUE(result) << describe(result);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(resultOf(busy).has_value(), !doCreateTasks);
    EXPECT_EQ(resultOf(other).has_value(), !doCreateTasks);
  }
  EXPECT_EQ(packageRequests(), 0U);
  EXPECT_EQ(componentOf<model::ProductTask>(busy)->phase, ProductTaskPhase::kActive);
}

// The content folder must hold every startable product and 1 MiB, the temporary folder the
// largest archive among them and 1 MiB, whatever the products' own checks accept.
TEST_F(CreateProductTasksForSelectionTest, TheWholeSelectionMustFit) {
  startWithPackages({packagesAnswer({package(1, 2 * kGB, 5 * kGB)}), packagesAnswer({package(2, kGB, 3 * kGB)})});
  fs::create_directories(m_folder.native("disk/custom"));
  const EntityId strings = addSelected(20, "Strings");
  const EntityId brass = addSelected(21, "Brass");
  constexpr unsigned long long kContent = 8 * kGB + kMiB;
  constexpr unsigned long long kTemp = 2 * kGB + kMiB;

  struct Row {
    const char* label;
    unsigned long long tempFree;
    unsigned long long contentFree;  // in the default content folder
    std::optional<unsigned long long> customFree;  // the custom content folder "disk/custom", when used
    bool ignoreInsufficientSpace;
    Issues issues;
  };
  const Row rows[] = {
      {"exactly enough", kTemp, kContent, std::nullopt, false, {}},
      {"content one byte short", kTemp, kContent - 1, std::nullopt, false, {Issue::kInsufficientContentSpace}},
      {"content one byte short, shortages accepted", kTemp, kContent - 1, std::nullopt, true,
       {Issue::kInsufficientContentSpace}},
      {"temporary one byte short, shortages accepted", kTemp - 1, kContent, std::nullopt, true,
       {Issue::kInsufficientTempSpace}},
      {"custom content folder one byte short", kTemp, 1ULL << 50, kContent - 1, false,
       {Issue::kInsufficientContentSpace}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setFreeSpace("temp", row.tempFree);
    setFreeSpace("content", row.contentFree);
    CreateProductTasksForSelection action = selection(ProductTaskKind::kDownload);
    action.ignoreInsufficientSpace = row.ignoreInsufficientSpace;
    if (row.customFree) {
      setFreeSpace("custom", *row.customFree);
      action.customContentPath = disk("custom");
    }
    const auto result = runSelection(action);
    EXPECT_EQ(issuesOf(result), row.issues) << describe(result);
    if (!row.issues.empty()) {
      const model::ProductTaskError* error = taskErrorOf(result);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->requiredContentSpace.value, kContent);
      EXPECT_EQ(error->availableContentSpace.value, row.customFree.value_or(row.contentFree));
      EXPECT_EQ(error->requiredTempSpace.value, kTemp);
      EXPECT_EQ(error->availableTempSpace.value, row.tempFree);
    }
    // Each product on its own fits.
    expectStartable(strings);
    expectStartable(brass);
  }
  EXPECT_EQ(packageRequests(), 2U) << "later runs reuse the stored plans";
}

// Each product's result holds its own findings; the run's error holds each issue once, in the
// order first seen, then a new combined space issue. Products that cannot start add no space.
TEST_F(CreateProductTasksForSelectionTest, FindingsOfSeveralProducts) {
  startWithPackages({packagesAnswer({package(1, 3 * kMB, 10 * kMB)}), packagesAnswer({package(2, kMB, 10 * kMB)}),
                     packagesAnswer({package(3, kMB, 10 * kMB)})});
  // The first and third install folders are in use, the second one's place holds a file.
  m_folder.write("disk/content/P1/a.wav", "x");
  m_folder.write("disk/content/P2", "x");
  m_folder.write("disk/content/P3/a.wav", "x");
  // Too little for the first product's archive; enough for each product's content, not for two.
  setFreeSpace("temp", 3 * kMB + kMiB - 1);
  setFreeSpace("content", 15 * kMB);
  const EntityId first = addSelected(21, "P1");
  const EntityId second = addSelected(22, "P2");
  const EntityId third = addSelected(23, "P3");

  const auto result = runSelection(selection(ProductTaskKind::kDownload, true));
  EXPECT_EQ(issuesOf(result), (Issues{Issue::kInsufficientTempSpace, Issue::kDestinationPathExistsAndNotEmpty,
                                      Issue::kDestinationPathExistsAndNotADirectory,
                                      Issue::kInsufficientContentSpace}))
      << describe(result);
  const model::ProductTaskError* error = taskErrorOf(result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->requiredContentSpace.value, 20 * kMB + kMiB);
  EXPECT_EQ(error->requiredTempSpace.value, 3 * kMB + kMiB);

  struct Expected {
    EntityId product;
    Issues issues;
    bool canStart;
  };
  const Expected expected[] = {
      {first, {Issue::kInsufficientTempSpace, Issue::kDestinationPathExistsAndNotEmpty}, true},
      {second, {Issue::kDestinationPathExistsAndNotADirectory}, false},
      {third, {Issue::kDestinationPathExistsAndNotEmpty}, true},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(static_cast<unsigned>(e.product));
    const auto own = resultOf(e.product);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->errorKind, ProductTaskErrorKind::kTaskError);
    EXPECT_EQ(Issues(own->issues.begin(), own->issues.end()), e.issues);
    EXPECT_EQ(own->canStart, e.canStart);
    EXPECT_FALSE(componentOf<model::ProductTask>(e.product)) << "no task for a selection with issues";
  }
}

// An error that is not about a product ends the run at once; the products evaluated before it
// keep their results.
TEST_F(CreateProductTasksForSelectionTest, ANetworkFailureEndsTheRun) {
  const json fine = packagesAnswer({package(1, 1000)});
  startWithPackages({fine, fine, {{"status", 503}, {"body", ""}}});
  std::vector<EntityId> products;
  for (long long id = 21; id <= 25; ++id) {
    products.push_back(addSelected(id, "P" + std::to_string(id)));
  }

  const auto result = runSelection(selection(ProductTaskKind::kDownload, true));
  ASSERT_FALSE(result);
  const auto* network = result.error().payload().tryGet<common::model::NetworkError>();
  ASSERT_NE(network, nullptr) << describe(result);
  EXPECT_EQ(network->statusCode, fyrne::net::HttpStatusCode{503});
  for (std::size_t i = 0; i < products.size(); ++i) {
    SCOPED_TRACE(i);
    if (i < 2) {
      expectStartable(products[i]);
    } else {
      EXPECT_FALSE(resultOf(products[i]));
    }
    EXPECT_FALSE(componentOf<model::ProductTask>(products[i]));
  }
}

// A check creates nothing; a run that creates tasks clears every child's result first and makes
// all the tasks (on a worker, as the interface runs it).
TEST_F(CreateProductTasksForSelectionTest, CheckThenCreate) {
  startWithPackages({packagesAnswer({package(1, 1000)}), packagesAnswer({package(2, 2000)})});
  const EntityId strings = addSelected(20, "Strings");
  const EntityId brass = addSelected(21, "Brass");
  const EntityId unselected = addProduct(22, "Keys");
  ASSERT_TRUE(storage().assignOrUpdate(unselected, staleResult()).hasValue());

  const auto checked = runSelection(selection(ProductTaskKind::kDownload));
  ASSERT_TRUE(checked) << describe(checked);
  for (const EntityId product : {strings, brass}) {
    expectStartable(product);
    EXPECT_FALSE(componentOf<model::ProductTask>(product));
    EXPECT_FALSE(componentOf<model::LocalProductVariant>(product));
  }
  EXPECT_TRUE(resultOf(unselected));

  auto handle = runner().runAsync("app", selection(ProductTaskKind::kDownload, true), m_root);
  ASSERT_TRUE(handle) << handle.error().message();
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  ASSERT_TRUE(handle->result());
  ASSERT_TRUE(*handle->result()) << handle->result()->error().message();
  EXPECT_FALSE(resultOf(unselected));
  for (const EntityId product : {strings, brass}) {
    expectStartable(product);
    const auto task = componentOf<model::ProductTask>(product);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->kind, ProductTaskKind::kDownload);
    EXPECT_EQ(task->phase, ProductTaskPhase::kPending);
    EXPECT_EQ(componentOf<model::LocalProductVariant>(product)->versionId, 7);
  }
}

// Held answers make each product take a while: the reports come at least 0.25 s apart and count
// the products evaluated and those that can start (the second cannot).
TEST_F(CreateProductTasksForSelectionTest, ProgressReportsAreSpacedOut) {
  std::vector<json> lists;
  for (int i = 1; i <= 5; ++i) {
    json held = packagesAnswer({package(i, 1000)});
    held["waitFor"] = "p" + std::to_string(i);
    lists.push_back(held);
  }
  startWithPackages(lists);
  m_folder.write("disk/content/P22", "x");
  for (long long id = 21; id <= 25; ++id) {
    addSelected(id, "P" + std::to_string(id));
  }
  // Each package list goes 0.1 s after its request arrived: after the first report, the last
  // product ends at least 0.4 s later.
  std::atomic<bool> releasing = true;
  std::thread releaser([&] {
    for (std::size_t i = 1; i <= 5 && releasing; ++i) {
      while (packageRequests() < i && releasing) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      m_api->release("p" + std::to_string(i));
    }
  });

  std::vector<Report> reports;
  const auto result = runCollecting(selection(ProductTaskKind::kDownload), reports);
  releasing = false;
  releaser.join();
  EXPECT_EQ(issuesOf(result), Issues{Issue::kDestinationPathExistsAndNotADirectory}) << describe(result);
  ASSERT_GE(reports.size(), 2U);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(i);
    const ProductTaskCreationProgress& p = reports[i].progress;
    EXPECT_EQ(p.totalItemCount, 5);
    EXPECT_EQ(p.validItemCount, p.processedItemCount >= 2 ? p.processedItemCount - 1 : p.processedItemCount);
    EXPECT_FLOAT_EQ(p.progress, static_cast<float>(p.processedItemCount) / 5.0F);
    EXPECT_EQ(reports[i].fraction, p.progress);
    if (i == 0) {
      EXPECT_EQ(p.processedItemCount, 1) << "the first product is reported at once";
      continue;
    }
    EXPECT_GT(p.processedItemCount, reports[i - 1].progress.processedItemCount);
    // The report is stamped just before the callback sees it.
    EXPECT_GE(reports[i].time - reports[i - 1].time, std::chrono::milliseconds(249));
  }
}

TEST_F(CreateProductTasksForSelectionTest, AStopTakesEffectAfterTheProductInHand) {
  startWithPackages({packagesAnswer({package(1, 1000)})});
  const EntityId first = addSelected(21, "P21");
  const EntityId second = addSelected(22, "P22");

  std::vector<Report> reports;
  const auto result = runCollecting(selection(ProductTaskKind::kDownload, true), reports,
                                    [](fyrne::detail::ActionState& state, const Report&) { state.running = 0; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Action was canceled");
  ASSERT_EQ(reports.size(), 1U);
  expectStartable(first);
  EXPECT_FALSE(resultOf(second));
  EXPECT_EQ(packageRequests(), 1U);
  EXPECT_FALSE(componentOf<model::ProductTask>(first));
}

// A product that vanishes between its evaluation and the creation of its task gets none: the run
// fails with that error, and the other products keep their tasks, so a second run has nothing
// left to do.
TEST_F(CreateProductTasksForSelectionTest, AFailedCreationFailsTheRun) {
  startWithPackages({packagesAnswer({package(1, 1000)})});
  const EntityId first = addSelected(21, "P21");
  const EntityId second = addSelected(22, "P22");
  const EntityId third = addSelected(23, "P23");
  // The temporary folder is looked up once more after every product was evaluated.
  bool destroyed = false;
  ASSERT_TRUE(runner().registerActionHook<actions::GetTempPathW>(
      [&](fyrne::ActionContext* context, const actions::GetTempPathW&, fyrne::Path&& path) {
        fyrne::Storage& staged = *context->storage();
        const auto evaluated = [&](EntityId product) {
          return staged.has(product, fyrne::typeInfo<ProductTaskPreparationResult>().id);
        };
        if (!destroyed && evaluated(first) && evaluated(second) && evaluated(third)) {
          destroyed = staged.destroy(first) > 0;
        }
        return std::move(path);
      }));

  const auto result = runSelection(selection(ProductTaskKind::kDownload, true));
  ASSERT_TRUE(destroyed);
  ASSERT_FALSE(result);
  const auto* error = result.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(error, nullptr) << describe(result);
  EXPECT_EQ(error->details, "A Storage operation failed unexpectedly");
  EXPECT_FALSE(storage().contains(first));
  for (const EntityId product : {second, third}) {
    const auto task = componentOf<model::ProductTask>(product);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->phase, ProductTaskPhase::kPending);
  }

  const std::size_t requests = m_api->requests().size();
  const auto again = runSelection(selection(ProductTaskKind::kDownload, true));
  EXPECT_TRUE(again) << describe(again);
  EXPECT_EQ(m_api->requests().size(), requests);
}

}  // namespace
}  // namespace qeth::app
