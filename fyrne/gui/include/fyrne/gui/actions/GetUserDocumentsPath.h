#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// The user's documents folder as the file system names it ($XDG_DOCUMENTS_DIR, else
// "Documents" in the home folder); an invalid Path when there is none. Registered as
// "GetUserDocumentsPath", allowed on a worker thread.
struct GetUserDocumentsPath {
  Path operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
