#pragma once

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_properties.h>

#include <functional>

namespace fyrne::gui::detail {

// Shows a file dialog as SDL_ShowFileDialogWithProperties does and answers through `callback`
// (at once or later, from any thread). Called on the main thread.
using NativeDialogStarter =
    std::function<void(SDL_FileDialogType type, SDL_DialogFileCallback callback, void* userdata, SDL_PropertiesID properties)>;

// Puts a starter in place of SDL's for its lifetime, so that tests never open a real dialog.
// Construct and destroy on one thread while no dialog is open.
class ScopedNativeDialogStarter {
public:
  explicit ScopedNativeDialogStarter(NativeDialogStarter starter);
  ScopedNativeDialogStarter(const ScopedNativeDialogStarter&) = delete;
  ScopedNativeDialogStarter& operator=(const ScopedNativeDialogStarter&) = delete;
  ~ScopedNativeDialogStarter();

private:
  NativeDialogStarter m_previous;
};

}  // namespace fyrne::gui::detail
