#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Error.h"
#include "fyrne/Result.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "ScriptTestTypes.h"

// The module "job" of the script tests: actions that run on a worker or on the main thread, a
// fallible action, an error record and two events.

namespace fyrne::script::test {

struct JobModuleTag {};

// How the last Wait action ended: 0 not yet, 1 released, 2 stopped by a cancellation.
inline std::atomic<int>& waitOutcome() {
  static std::atomic<int> outcome{0};
  return outcome;
}
// Lets running Wait actions end.
inline std::atomic<bool>& waitReleased() {
  static std::atomic<bool> released{false};
  return released;
}

// May run on a worker: reports `progress` when it is above 0, then waits until released or
// canceled; yields `value`.
struct Wait {
  int value = 0;
  float progress = 0.0f;

  int operator()(ActionContext& context) const {
    if (progress > 0.0f) {
      context.setProgressFraction(progress);
    }
    while (!waitReleased().load() && context.shouldRun()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waitOutcome().store(context.shouldRun() ? 1 : 2);
    return value;
  }
};

// Runs on the main thread: "{value}@{entity}".
struct Echo {
  int value = 0;

  std::string operator()(ActionContext& context) const {
    return fmt::format("{}@{}", value, static_cast<std::uint32_t>(context.entityId()));
  }
};

// An error record.
struct Problem {
  int code = 0;
  std::string text;
};

// The outcomes of a fallible action, by `mode`.
struct Risk {
  enum Mode : int {
    kValue = 0,        // the number 7
    kText = 1,         // the error "went wrong"
    kRecord = 2,       // the error record Problem{4, "disk"}
    kOpaqueError = 3,  // an error whose record is not serialized
    kEmptyError = 4,   // an error with an empty record
    kOpaqueValue = 5,  // a value that is not serialized
  };
  int mode = kValue;

  Result<Any> operator()(ActionContext&) const {
    switch (mode) {
      case kText: return Error("went wrong");
      case kRecord: return Error(Any(Problem{4, "disk"}));
      case kOpaqueError: return Error(Any(Opaque{1}));
      case kEmptyError: return Error(Any());
      case kOpaqueValue: return Any(Opaque{2});
      default: return Any(7);
    }
  }
};

struct Note {
  std::string text;
};

struct Bell {};

inline void registerJobTypes(TypeDb& db) {
  db.registerModel<Problem>("Problem", [](TypeBuilder<Problem>& t) {
    t.bindField<&Problem::code>("code");
    t.bindField<&Problem::text>("text");
  });
  db.registerAction<Wait>("Wait", TypeOptions::kWorkerSafe, [](TypeBuilder<Wait>& t) {
    t.bindField<&Wait::value>("value");
    t.bindField<&Wait::progress>("progress");
  });
  db.registerAction<Echo>("Echo", [](TypeBuilder<Echo>& t) { t.bindField<&Echo::value>("value"); });
  db.registerAction<Risk>("Risk", [](TypeBuilder<Risk>& t) { t.bindField<&Risk::mode>("mode"); });
  db.registerEvent<Note>("Note", [](TypeBuilder<Note>& t) { t.bindField<&Note::text>("text"); });
  db.registerEvent<Bell>("Bell");
}

// A started System with the modules "script", "test" and "job", and one bound state.
class JobTest : public ValueTest {
protected:
  void SetUp() override {
    waitReleased().store(false);
    waitOutcome().store(0);
    ValueTest::SetUp();
  }

  void TearDown() override {
    // Running actions end before the System stops.
    waitReleased().store(true);
    ValueTest::TearDown();
  }

  void bindModules() override {
    ValueTest::bindModules();
    db().bindModule<JobModuleTag>("job", registerJobTypes);
  }

  // Ticks until the chunk's value reads "true"; false when it never does.
  bool tickUntilTrue(std::string_view code) {
    return host().tickUntil([&] { return eval(code) == "true"; });
  }
};

}  // namespace fyrne::script::test
