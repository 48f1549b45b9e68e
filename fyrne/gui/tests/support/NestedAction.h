#pragma once

#include <optional>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/TypeDb.h"
#include "support/TestHost.h"

namespace fyrne::gui::testing {

// Runs `inner` as its sub-action, on the thread it runs on itself: a worker when it is queued,
// since it may run there.
struct RunNested {
  Any inner;

  Result<Any> operator()(ActionContext& context) const { return context.run(inner, EntityId{0}); }
};

struct NestedTestTypes {};

// Registers RunNested in a module of its own; before the System starts.
inline void bindRunNested() {
  TypeDb::instance().bindModule<NestedTestTypes>("guiNested", [](TypeDb& db) {
    db.registerAction<RunNested>("RunNested", TypeOptions::kWorkerSafe);
  });
}

// Queues RunNested with `inner` and ticks the started System until it is done.
inline std::optional<Result<Any>> runNestedOnWorker(fyrne::testing::TestHost& host, Any inner) {
  Result<AsyncHandle<Any>> handle = host.runner().runAsync("nested", Any(RunNested{std::move(inner)}), EntityId{0});
  if (!handle) {
    return Result<Any>(handle.error());
  }
  std::optional<Result<Any>> received;
  handle->setResultCallback([&](const Result<Any>& result) { received = result; });
  if (!host.tickUntil([&] { return received.has_value(); })) {
    return std::nullopt;
  }
  return received;
}

}  // namespace fyrne::gui::testing
