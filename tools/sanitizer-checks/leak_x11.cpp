// An atom's name that Xlib hands us and we never give back with XFree. libX11's lasting records
// of the display are suppressed by the functions that keep them; the name is ours and must be
// reported.

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <thread>

namespace {

[[gnu::noinline]] void asksForANameAndForgetsIt(Display* display, bool& named) {
  named = XGetAtomName(display, XInternAtom(display, "WM_DELETE_WINDOW", False)) != nullptr;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  bool named = false;
  std::thread(asksForANameAndForgetsIt, display, std::ref(named)).join();
  XCloseDisplay(display);
  return named ? 0 : 2;
}
