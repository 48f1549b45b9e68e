#include "fyrne/gfx/SvgPicture.h"

#include <cmath>
#include <string>
#include <utility>

#include "fyrne/detail/ThreadSanitizer.h"
#include "fyrne/gfx/detail/RsvgLibrary.h"

namespace fyrne::gfx {
namespace {

using detail::RsvgLibrary;

// The message of a GLib error, which it frees.
std::string takeMessage(const RsvgLibrary& rsvg, GError* error) {
  std::string message = error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) {
    rsvg.errorFree(error);
  }
  return message;
}

}  // namespace

Result<SvgPicture> SvgPicture::load(std::string_view document) {
  const Result<const RsvgLibrary*> library = detail::rsvgLibrary();
  if (!library) {
    return Error("Failed to parse SVG document: {}", library.error().message());
  }
  const RsvgLibrary& rsvg = **library;
  GError* error = nullptr;
  // librsvg reads the document (now through GIO). The thread sanitizer leaves librsvg's own
  // accesses unchecked (tools/tsan.supp), so the read is told to it here: a race of ours on the
  // document stays reported however librsvg reads it.
  fyrne::detail::tsanRead(document.data(), document.size());
  RsvgHandle* handle =
      rsvg.handleNewFromData(reinterpret_cast<const guint8*>(document.data()), document.size(), &error);
  if (handle == nullptr) {
    return Error("Failed to parse SVG document: " + takeMessage(rsvg, error));
  }
  // CSS units: 96 pixels to the inch, so 12pt is 16 pixels.
  rsvg.handleSetDpi(handle, 96.0);
  double width = 0;
  double height = 0;
  if (rsvg.handleGetIntrinsicSizeInPixels(handle, &width, &height) == FALSE) {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg.handleGetIntrinsicDimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    if (hasViewBox == FALSE) {
      rsvg.objectUnref(handle);
      return Error("SVG document has no size");
    }
    width = viewBox.width;
    height = viewBox.height;
  }
  const Vector2<float> size{static_cast<float>(width), static_cast<float>(height)};
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0 || size.y < 0) {
    rsvg.objectUnref(handle);
    return Error("SVG document has no size");
  }
  return SvgPicture(handle, size);
}

SvgPicture::SvgPicture(SvgPicture&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_size(other.m_size) {}

SvgPicture& SvgPicture::operator=(SvgPicture&& other) noexcept {
  if (this != &other) {
    if (m_handle != nullptr) {
      detail::openedRsvg().objectUnref(m_handle);
    }
    m_handle = std::exchange(other.m_handle, nullptr);
    m_size = other.m_size;
  }
  return *this;
}

SvgPicture::~SvgPicture() {
  if (m_handle != nullptr) {
    detail::openedRsvg().objectUnref(m_handle);
  }
}

Result<Nothing> SvgPicture::draw(cairo_t* cr) const {
  if (m_handle == nullptr) {
    return Error("SVG picture is empty");
  }
  const RsvgRectangle viewport{0, 0, static_cast<double>(m_size.x), static_cast<double>(m_size.y)};
  const RsvgLibrary& rsvg = detail::openedRsvg();
  GError* error = nullptr;
  if (rsvg.handleRenderDocument(m_handle, cr, &viewport, &error) == FALSE) {
    return Error("Failed to draw SVG picture: " + takeMessage(rsvg, error));
  }
  return {};
}

}  // namespace fyrne::gfx
