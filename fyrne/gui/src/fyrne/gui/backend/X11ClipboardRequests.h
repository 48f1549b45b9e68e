#pragma once

namespace fyrne::gui::backend {

// Keeps a client that asks for our clipboard and closes its window at once from ending the
// process. SDL answers a clipboard request by writing onto the requesting client's window; when
// that window is gone the X server answers BadWindow, and Xlib's default error handler exits.
// Installs, once per process and only under X11, an error handler that drops exactly those
// errors (BadWindow on ChangeProperty or SendEvent) and hands every other one to the handler it
// replaced. Call before the process first owns the clipboard.
void tolerateVanishedClipboardRequestors();

}  // namespace fyrne::gui::backend
