#pragma once

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TimeScale.h"

namespace qeth::app::testing {

// Starts a driver program with `arguments`, waits until `started` answers true (polled every
// `poll`; or until the driver ended, or 30 s scaled passed), waits `delay` more and kills the
// driver with SIGKILL when it still runs. Returns once it has ended: true when the kill ended it
// after `started` answered true, false when it finished by itself ("OK") or never got that far.
inline bool killDriverWhileItWorks(const std::vector<std::string>& arguments, const std::function<bool()>& started,
                                   std::chrono::microseconds delay, std::chrono::microseconds poll) {
  fyrne::net::test::ChildProcess driver(arguments);
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(30));
  bool progressed = false;
  while (!(progressed = started()) && driver.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(poll);
  }
  std::this_thread::sleep_for(delay);
  bool killed = false;
  // Only a process not reaped yet: its id cannot have been reused.
  if (driver.running() && driver.pid() > 0) {
    killed = ::kill(driver.pid(), SIGKILL) == 0;
  }
  while (driver.running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A driver that finished just before the kill said so.
  return killed && progressed && driver.readLine(std::chrono::seconds(1)) != "OK";
}

// Starts the extract step in the driver with `arguments` plus "holdAfterFiles=<hold>", reads the
// progress it prints and kills it with SIGKILL as soon as it reports `killAfter` files written
// (killAfter <= hold). The driver works on while the test reads and kills, up to its hold, so the
// kill lands at a moment that differs from run to run but always after `killAfter` and before
// `hold + 1` files of this run were written. Returns the last count it read, or -1 when the driver
// ended or stayed silent for `silence` before reaching `killAfter`. Returns once it has ended.
inline int killExtractionAfterFiles(std::vector<std::string> arguments, int killAfter, int hold,
                                    std::chrono::seconds silence = std::chrono::seconds(60)) {
  arguments.push_back("holdAfterFiles=" + std::to_string(hold));
  fyrne::net::test::ChildProcess driver(arguments);
  int written = -1;
  while (written < killAfter) {
    const std::string line = driver.readLine(silence);
    if (line.starts_with("extracted ")) {
      written = std::stoi(line.substr(10));
    } else if (line != "held") {
      return -1;  // ended (or said something else) before it got that far
    }
  }
  if (driver.running() && driver.pid() > 0) {
    ::kill(driver.pid(), SIGKILL);
  }
  while (driver.running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return written;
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
