#pragma once

#include <string_view>

#include "fyrne/Result.h"
#include "fyrne/gfx/Vector2.h"

typedef struct _cairo cairo_t;
typedef struct _RsvgHandle RsvgHandle;

namespace fyrne::gfx {

// A parsed SVG document and its natural size. Move-only; references to files outside the
// document are not followed (the document has no base location).
class SvgPicture {
public:
  // Parses a document held in memory. Its natural size comes from its width and height, or from
  // its view box when those are relative or missing.
  static Result<SvgPicture> load(std::string_view document);

  SvgPicture(SvgPicture&& other) noexcept;
  SvgPicture& operator=(SvgPicture&& other) noexcept;
  SvgPicture(const SvgPicture&) = delete;
  SvgPicture& operator=(const SvgPicture&) = delete;
  ~SvgPicture();

  // In document units (CSS pixels).
  Vector2<float> size() const noexcept { return m_size; }
  // Draws the picture with its top-left corner at the origin of the context's user space, at its
  // natural size.
  Result<Nothing> draw(cairo_t* cr) const;

private:
  SvgPicture(RsvgHandle* handle, Vector2<float> size) noexcept : m_handle(handle), m_size(size) {}

  RsvgHandle* m_handle = nullptr;
  Vector2<float> m_size;
};

}  // namespace fyrne::gfx
