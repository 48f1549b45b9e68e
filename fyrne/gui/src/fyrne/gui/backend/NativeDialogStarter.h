#pragma once

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_properties.h>

#include "fyrne/gui/detail/ReplaceableFunction.h"

namespace fyrne::gui::detail {

// Shows a file dialog as SDL_ShowFileDialogWithProperties (the fallback) does and answers
// through the callback, at once or later, from any thread. Called on the main thread. Tests
// put their own in place with a ScopedNativeDialogStarter while no dialog is open, so that no
// real dialog opens.
struct NativeDialogStarter {
  static constexpr auto fallback = &SDL_ShowFileDialogWithProperties;
};

using NativeDialogStarterFunction = ReplaceableFunction<
    void(SDL_FileDialogType type, SDL_DialogFileCallback callback, void* userdata, SDL_PropertiesID properties),
    NativeDialogStarter>;
using ScopedNativeDialogStarter = NativeDialogStarterFunction::Scope;

}  // namespace fyrne::gui::detail
