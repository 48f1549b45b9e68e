#pragma once

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_properties.h>

#include <string>
#include <vector>

#include "fyrne/Result.h"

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

// Starts the dialog on the main thread through the current starter and waits for its answer,
// looking every 10 ms; on the main thread it pumps SDL's events meanwhile, through which the
// desktop portal's answer arrives. The entries in order (none when cancelled), or SDL's error.
Result<std::vector<std::string>> showNativeDialog(SDL_FileDialogType type, SDL_PropertiesID properties);

}  // namespace fyrne::gui::detail
