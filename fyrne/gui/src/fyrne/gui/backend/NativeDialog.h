#pragma once

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_properties.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "backend/NativeDialogResult.h"
#include "backend/NativeDialogStarter.h"

namespace fyrne::gui::detail {

// The one native dialog the process may show at a time, taken by both dialog actions: held
// while the object lives when taken() says so.
class NativeDialogSlot {
public:
  NativeDialogSlot();
  NativeDialogSlot(const NativeDialogSlot&) = delete;
  NativeDialogSlot& operator=(const NativeDialogSlot&) = delete;
  ~NativeDialogSlot();

  // False when another dialog was open already.
  bool taken() const noexcept { return m_taken; }

private:
  bool m_taken;
};

// SDL's main-thread callback: calls the `std::function<void()>` that `userdata` points to,
// which must not be null.
void SDLCALL runOnMainThreadCallback(void* userdata);

// Runs `start` on the main thread (waiting for it), then waits until `isDone`, looking every
// 10 ms; on the main thread it pumps SDL's events meanwhile, through which the desktop
// portal's answer arrives. Fails with SDL's error when `start` could not run, and with
// "Action was canceled" as soon as `shouldRun` answers false.
Result<Nothing> runNativeDialog(const std::function<void()>& start, const std::atomic<bool>& isDone,
                                const std::function<bool()>& shouldRun);

// Shows a dialog through the current starter and answers with what `callback` (one of the two
// of NativeDialogResult.h, for this T) stored.
template <typename T>
Result<T> showNativeDialog(SDL_FileDialogType type, SDL_PropertiesID properties, SDL_DialogFileCallback callback,
                           const std::function<bool()>& shouldRun) {
  const NativeDialogStarterFunction::Function starter = NativeDialogStarterFunction::current();
  auto record = std::make_shared<NativeDialogResult<T>>();
  const std::function<void()> start = [&] {
    starter(type, callback, new std::shared_ptr<NativeDialogResult<T>>(record), properties);
  };
  Result<Nothing> waited = runNativeDialog(start, record->isDone, shouldRun);
  if (!waited) {
    return waited.error();
  }
  return std::move(*record->value);
}

}  // namespace fyrne::gui::detail
