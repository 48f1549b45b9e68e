#pragma once

#include <SDL3/SDL_stdinc.h>

#include <atomic>
#include <optional>

#include "fyrne/Array.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"

namespace fyrne::gui::detail {

// Carries a file dialog's answer from SDL's callback (any thread) to the action waiting for
// it. Shared by the two: the action may give up waiting (when it is canceled) before SDL
// answers, and the callback then writes into a record that nobody reads any more. The callback
// stores `value`, then sets `isDone`; the action reads `value` only after it has seen `isDone`.
template <typename T>
struct NativeDialogResult {
  std::atomic<bool> isDone{false};
  // The dialog's answer, or SDL's error text.
  std::optional<Result<T>> value;
};

using FileDialogResult = NativeDialogResult<Array<Path>>;
using FolderDialogResult = NativeDialogResult<Path>;

// SDL's dialog callbacks. `userdata` is a `new std::shared_ptr<...Result>` of the record, which
// the callback deletes; the record must not be done yet. `list` is null when SDL failed, else
// the chosen entries ending with null (none when the user cancelled).
//
// The file dialogs give every entry in order.
void SDLCALL onNativeFileDialogResult(void* userdata, const char* const* list, int filter);
// The folder dialog gives the first entry, or the empty Path when there is none.
void SDLCALL onNativeFolderDialogResult(void* userdata, const char* const* list, int filter);

}  // namespace fyrne::gui::detail
