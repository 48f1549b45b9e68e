/*
 * Logs script errors but drops repeats within a frame, by keeping a hash of each logged error in
 * one mutex-guarded list that beginScriptErrorFrame empties.
 */
#include "script/ScriptErrorLog.h"

#include <fyrne/Hash.h>
#include <fyrne/Logger.h>
#include <fyrne/platform/CriticalSection.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace fyrne::gui::detail {

namespace {

struct LoggedThisFrame {
  CriticalSection lock{LockRank::kScriptErrors, "the script errors of this frame"};
  std::vector<std::uint64_t> hashes;
};

LoggedThisFrame& loggedThisFrame() {
  static LoggedThisFrame logged;
  return logged;
}

}  // namespace

void logScriptError(std::string_view where, std::string_view text) {
  // The newline between the parts keeps ("ab", "c") and ("a", "bc") from hashing the same bytes.
  const std::uint64_t hash = fnv1a64(text, fnv1a64("\n", fnv1a64(where)));
  {
    LoggedThisFrame& logged = loggedThisFrame();
    const std::lock_guard guard(logged.lock);
    for (const std::uint64_t seen : logged.hashes) {
      if (seen == hash) {
        return;
      }
    }
    // The hash is stored under the same lock as the search, so two threads with the same error log
    // it once.
    logged.hashes.push_back(hash);
  }
  getLogger("gui")->error("Script error in {}: {}", where, text);
}

void beginScriptErrorFrame() {
  LoggedThisFrame& logged = loggedThisFrame();
  const std::lock_guard guard(logged.lock);
  logged.hashes.clear();
}

}  // namespace fyrne::gui::detail
