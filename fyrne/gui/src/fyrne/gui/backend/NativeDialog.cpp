#include "backend/NativeDialog.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "fyrne/Assert.h"

namespace fyrne::gui::detail {
namespace {

std::atomic<bool> g_dialogOpen{false};

// Takes the record from SDL's user data, checks it and stores the answer: `make` turns the
// entries into the dialog's value.
template <typename T, typename Make>
void storeDialogAnswer(void* userdata, const char* const* list, Make make) {
  FYRNE_ASSERT(userdata != nullptr);
  const std::unique_ptr<std::shared_ptr<NativeDialogResult<T>>> handed(
      static_cast<std::shared_ptr<NativeDialogResult<T>>*>(userdata));
  NativeDialogResult<T>* result = handed->get();
  FYRNE_ASSERT(result != nullptr);
  FYRNE_ASSERT(!result->isDone);
  if (list == nullptr) {
    result->value.emplace(Error(std::string(SDL_GetError())));
  } else {
    result->value.emplace(make(list));
  }
  result->isDone.exchange(true);
}

}  // namespace

void SDLCALL onNativeFileDialogResult(void* userdata, const char* const* list, int /*filter*/) {
  storeDialogAnswer<Array<Path>>(userdata, list, [](const char* const* entries) {
    Array<Path> paths;
    for (const char* const* entry = entries; *entry != nullptr; ++entry) {
      paths.push_back(Path(*entry));
    }
    return paths;
  });
}

void SDLCALL onNativeFolderDialogResult(void* userdata, const char* const* list, int /*filter*/) {
  storeDialogAnswer<Path>(userdata, list, [](const char* const* entries) {
    return entries[0] != nullptr ? Path(entries[0]) : Path();
  });
}

void SDLCALL runOnMainThreadCallback(void* userdata) {
  const auto* callback = static_cast<const std::function<void()>*>(userdata);
  FYRNE_ASSERT(callback != nullptr);
  (*callback)();
}

NativeDialogSlot::NativeDialogSlot() {
  bool expected = false;
  m_taken = g_dialogOpen.compare_exchange_strong(expected, true);
}

NativeDialogSlot::~NativeDialogSlot() {
  if (m_taken) {
    g_dialogOpen.exchange(false);
  }
}

Result<Nothing> runNativeDialog(const std::function<void()>& start, const std::atomic<bool>& isDone,
                                const std::function<bool()>& shouldRun) {
  if (!SDL_RunOnMainThread(&runOnMainThreadCallback, const_cast<std::function<void()>*>(&start), true)) {
    return Error(std::string(SDL_GetError()));
  }
  // Without SDL's event subsystem there is nothing to pump (and SDL takes every thread for
  // the main thread).
  const bool pump = SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_IsMainThread();
  while (!isDone.load()) {
    if (!shouldRun()) {
      // The dialog may still answer later; it writes into the record the caller shares.
      return Error("Action was canceled");
    }
    if (pump) {
      SDL_PumpEvents();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Nothing{};
}

}  // namespace fyrne::gui::detail
