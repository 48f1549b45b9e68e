#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/gfx/Image.h"

namespace qeth::program::testing {

// A pixel of a window as 0xRRGGBB; none when the window cannot be read.
inline std::optional<std::uint32_t> readPixel(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFFU);
  XDestroyImage(image);
  return value;
}

// What the X server shows of the window, as RGBA pixels; none when it cannot be read.
inline std::optional<fyrne::gfx::Image> readWindowImage(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return std::nullopt;
  }
  fyrne::gfx::Image rgba;
  rgba.format = fyrne::gfx::kPixelFormatRGBA8;
  rgba.resize({attributes.width, attributes.height});
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long value = XGetPixel(image, x, y);
      std::uint8_t* out = rgba.data + (static_cast<std::size_t>(y) * attributes.width + x) * 4;
      out[0] = static_cast<std::uint8_t>(value >> 16);
      out[1] = static_cast<std::uint8_t>(value >> 8);
      out[2] = static_cast<std::uint8_t>(value);
      out[3] = 255;
    }
  }
  XDestroyImage(image);
  return rgba;
}

// Reads the X server's top-level windows the way a desktop sees them: by their WM_NAME, in
// stacking order (bottom first, as XQueryTree lists the root's children).
class XWindows {
public:
  // A window may go between listing and reading it; such an error is not the test's end.
  XWindows() : m_display(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;
  ~XWindows() {
    if (m_display != nullptr) {
      XCloseDisplay(m_display);
    }
  }

  Display* display() const noexcept { return m_display; }

  // The root's children, bottom first.
  std::vector<Window> stack() const {
    std::vector<Window> windows;
    if (m_display == nullptr) {
      return windows;
    }
    XSync(m_display, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) != 0) {
      windows.assign(children, children + count);
      XFree(children);
    }
    return windows;
  }

  std::string name(Window window) const {
    char* text = nullptr;
    std::string name;
    if (XFetchName(m_display, window, &text) != 0 && text != nullptr) {
      name = text;
      XFree(text);
    }
    return name;
  }

  // The mapped top-level windows of the name.
  std::vector<Window> named(const std::string& title) const {
    std::vector<Window> found;
    for (Window window : stack()) {
      XWindowAttributes attributes{};
      if (name(window) == title && XGetWindowAttributes(m_display, window, &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found.push_back(window);
      }
    }
    return found;
  }

  XWindowAttributes attributes(Window window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    return attributes;
  }

  // The pixel as 0xRRGGBB; none when the window cannot be read.
  std::optional<std::uint32_t> pixel(Window window, int x, int y) const { return readPixel(m_display, window, x, y); }

private:
  Display* m_display;
};

}  // namespace qeth::program::testing
