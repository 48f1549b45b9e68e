#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TimeScale.h"

namespace fyrne::testing {

// A thread's system call while the kernel holds it blocked, as /proc/<pid>/task/<tid>/syscall
// tells: the call's number and its first arguments. A test waits for it to know that a waiter
// has reached its wait before it asserts that nothing happened meanwhile, instead of sleeping.
struct BlockedCall {
  long number = -1;            // -1: the thread runs, is not in a system call, or is gone
  std::vector<long> arguments;
};

inline BlockedCall blockedCall(pid_t process, pid_t thread) {
  std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/syscall");
  std::string line;
  BlockedCall call;
  if (!std::getline(file, line) || line.starts_with("running")) {
    return call;
  }
  std::istringstream fields(line);
  std::string field;
  if (!(fields >> field)) {
    return call;
  }
  call.number = std::stol(field, nullptr, 0);
  while (fields >> field) {
    call.arguments.push_back(static_cast<long>(std::stoull(field, nullptr, 0)));
  }
  return call;
}

// How often the thread gave up the processor of its own accord (waited for something or slept),
// from /proc/<pid>/task/<tid>/status; -1 when it cannot be read. A thread that sleeps once per
// pass of its loop has gone through a pass when this grew by two.
inline long voluntarySwitches(pid_t process, pid_t thread) {
  std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/status");
  constexpr std::string_view kField = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(kField)) {
      return std::stol(line.substr(kField.size()));
    }
  }
  return -1;
}

// Waits until the thread is blocked in a call that `matches` accepts; false when it was not
// within `limit` (stretched for instrumented builds).
inline bool waitUntilBlocked(pid_t process, pid_t thread, const std::function<bool(const BlockedCall&)>& matches,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + scaledLimit(limit);
  while (std::chrono::steady_clock::now() < deadline) {
    if (const BlockedCall call = blockedCall(process, thread); call.number >= 0 && matches(call)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The same for a thread of this process blocked in one of `numbers` (SYS_futex, ...).
inline bool waitUntilBlockedIn(pid_t thread, std::initializer_list<long> numbers,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const std::vector<long> wanted(numbers);
  return waitUntilBlocked(
      getpid(), thread,
      [&](const BlockedCall& call) { return std::ranges::find(wanted, call.number) != wanted.end(); }, limit);
}

}  // namespace fyrne::testing
