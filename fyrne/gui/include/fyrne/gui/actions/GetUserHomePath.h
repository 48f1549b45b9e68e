#pragma once

#include "fyrne/Path.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// The user's home folder, as the file system names the user profile folder ($USERPROFILE when
// set, else $HOME); an invalid Path when there is none. Registered as "GetUserHomePath", allowed
// on a worker thread.
struct GetUserHomePath {
  Path operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
