#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace qeth::app::testing {

// Starts the task step driver with `arguments`, waits until `started` answers true (polled every
// `poll`; or until the driver ended, or 30 s passed), waits `delay` more and kills the driver
// with SIGKILL when it still runs. Returns once it has ended.
inline void killDriverWhileItWorks(const std::vector<std::string>& arguments, const std::function<bool()>& started,
                                   std::chrono::microseconds delay, std::chrono::microseconds poll) {
  fyrne::net::test::ChildProcess driver(arguments);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!started() && driver.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(poll);
  }
  std::this_thread::sleep_for(delay);
  // Only a process not reaped yet: its id cannot have been reused.
  if (driver.running() && driver.pid() > 0) {
    ::kill(driver.pid(), SIGKILL);
  }
  while (driver.running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs the driver until it prints "OK", at most `runs` times; returns the last line it printed.
inline std::string runDriverUntilDone(const std::vector<std::string>& arguments, int runs,
                                      std::chrono::seconds timeout) {
  std::string outcome;
  for (int run = 0; run < runs && outcome != "OK"; ++run) {
    fyrne::net::test::ChildProcess driver(arguments);
    outcome = driver.readLine(timeout);
  }
  return outcome;
}

}  // namespace qeth::app::testing
