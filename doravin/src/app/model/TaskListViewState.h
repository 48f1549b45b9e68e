#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// How the task list lays out its items.
enum class TaskListLayout : std::uint32_t {
  kCompact = 0,
  kDetailed = 1,
};

}  // namespace qeth::app

namespace qeth::app::model {

// The layout of the task list; a component of the data root.
struct TaskListViewState {
  TaskListLayout layout = TaskListLayout::kCompact;
};

// Registers "TaskListViewState" with its nested enum "TaskListLayout".
void registerTaskListViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
