/*
 * Shows a file dialog and blocks the caller until SDL answers. The answer travels through a result
 * object on the waiting function's stack, which the callback fills and then flags as done.
 * showNativeDialog does not look at the slot, so callers take one first to keep dialogs exclusive.
 */
#include "fyrne/gui/detail/NativeDialog.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "fyrne/gui/detail/NativeDialogResult.h"
#include "fyrne/gui/detail/NativeDialogStarter.h"

namespace fyrne::gui::detail {
namespace {

std::atomic<bool> g_dialogOpen{false};

// SDL's answer: a list of entries ending with null, or null for a failure.
void SDLCALL onDialogDone(void* userdata, const char* const* entries, int /*filter*/) {
  auto* state = static_cast<NativeDialogResult*>(userdata);
  if (entries == nullptr) {
    // SDL keeps its error text per thread, so it is copied here rather than by the waiting thread.
    state->result.emplace(Error(std::string(SDL_GetError())));
  } else {
    std::vector<std::string> chosen;
    for (const char* const* entry = entries; *entry != nullptr; ++entry) {
      chosen.emplace_back(*entry);
    }
    state->result.emplace(std::move(chosen));
  }
  // This must be the last use of state: once the flag is set, the waiter may return and end its
  // lifetime.
  state->isDone.exchange(true);
}

void SDLCALL runOnMainThreadCallback(void* userdata) { (*static_cast<std::function<void()>*>(userdata))(); }

}  // namespace

NativeDialogSlot::NativeDialogSlot() {
  bool expected = false;
  // Of several slots constructed at once, just one can switch the flag from false to true.
  m_taken = g_dialogOpen.compare_exchange_strong(expected, true);
}

NativeDialogSlot::~NativeDialogSlot() {
  // A slot that was refused must not clear the flag held by another.
  if (m_taken) {
    g_dialogOpen.exchange(false);
  }
}

Result<std::vector<std::string>> showNativeDialog(SDL_FileDialogType type, SDL_PropertiesID properties) {
  const NativeDialogStarterFunction::Function starter = NativeDialogStarterFunction::current();
  NativeDialogResult state;
  std::function<void()> start = [&] { starter(type, &onDialogDone, &state, properties); };
  // The final true waits for the call to finish, which keeps the local start alive while it is
  // used.
  if (!SDL_RunOnMainThread(&runOnMainThreadCallback, &start, true)) {
    return Error(std::string(SDL_GetError()));
  }
  // Without SDL's event subsystem there is nothing to pump (and SDL takes every thread for
  // the main thread).
  const bool pump = SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_IsMainThread();
  while (!state.isDone.load()) {
    if (pump) {
      SDL_PumpEvents();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::move(*state.result);
}

}  // namespace fyrne::gui::detail
