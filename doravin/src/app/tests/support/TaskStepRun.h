#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/ActionState.h"

namespace qeth::app::testing {

// One progress report of a task step and when it arrived.
template <typename Progress>
struct StepReport {
  float fraction;
  Progress progress;
  std::chrono::steady_clock::time_point time;
};

// Runs the step's body on `task` in a context of its own, appending each report whose payload is
// a Progress to `reports`; `onReport` may stop the run through the state it is given.
template <typename Progress, typename Step>
fyrne::Result<Progress> runTaskStep(
    fyrne::ActionRunner& runner, fyrne::Storage& storage, fyrne::EntityId task, const Step& step,
    std::vector<StepReport<Progress>>& reports,
    const std::function<void(fyrne::detail::ActionState&, const StepReport<Progress>&)>& onReport) {
  fyrne::detail::ActionState state;
  state.runner = &runner;
  const auto collect = [&](float fraction, const fyrne::Any& payload) {
    if (const auto* progress = payload.tryGet<Progress>()) {
      reports.push_back({fraction, *progress, std::chrono::steady_clock::now()});
      if (onReport) {
        onReport(state, reports.back());
      }
    }
  };
  fyrne::ActionContext context(&state, &storage, nullptr, task, nullptr, collect);
  return step(context);
}

}  // namespace qeth::app::testing
