#pragma once

#include <string_view>

#include "fyrne/Path.h"

// The registration of the application's URL scheme with the user's desktop, through which the
// browser hands a URL of the scheme (the sign-in redirect) to the program as its argument. The
// XDG way: a desktop entry "<scheme in lower case>.desktop" for the MIME type
// "x-scheme-handler/<scheme in lower case>", whose Exec line starts the executable with the URL.
namespace fyrne::gui {

enum class UrlSchemeRoot {
  // The user's applications folder, with the default handler named in the user's mimeapps.list.
  kCurrentUser,
  // One of the system's applications folders, where a package installs its entry.
  kClassesRoot,
};

// Whether an entry under `root` registers `scheme` for `executable` with exactly the keys
// registerUrlScheme writes (and, for the user, mimeapps.list names it as the default). False
// for a scheme that is no valid URL scheme, an executable that is not an absolute path with a
// file name, or one that holds a control character.
bool isUrlSchemeRegistered(UrlSchemeRoot root, std::string_view scheme, const Path& executable);

// Writes the user's entry and default for `scheme` (the same checks first), then lets the
// desktop's helper programs index them where they exist; their absence or failure is no
// failure. A part that already holds what would be written is left as it is and its helper not
// run. Whether the entry and the default are in place.
bool registerUrlScheme(std::string_view scheme, const Path& executable);

}  // namespace fyrne::gui
