#pragma once

#include <cstdint>
#include <memory>

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Mesh.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

class RenderBackend;

// The drawing context of one window.
class RenderContext {
public:
  RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
  virtual ~RenderContext();

  // The back end that made this context.
  virtual RenderBackend& backend() const = 0;
  // Device pixels per logical unit.
  virtual float contentScale() const = 0;
  virtual void setColor(Color4<float> color) = 0;
  virtual Color4<float> color() const = 0;
  // Saves and restores the whole drawing state.
  virtual void pushState() = 0;
  virtual void popState() = 0;
  // Draws glyph quads with the back end's font filter.
  virtual Result<Nothing> drawGlyphMesh(const GlyphMesh& mesh, TextureRef texture) = 0;
  // Draws a 2D mesh with the back end's mesh filter; texture 0 draws untextured.
  virtual Result<Nothing> drawMesh(const Mesh2D& mesh, TextureRef texture) = 0;
  // current := m x current, so m acts first, in the current local coordinates. Returns the new
  // transform.
  virtual Matrix4 transform(const Matrix4& m) = 0;
  // Hands a filter-parameter record to a filter id from RenderBackend::registerFilter.
  virtual Result<Nothing> setFilterParams(std::uint32_t filterId, Any params) = 0;

  void translate(Vector2<float> offset);
  // Translates by the offset rounded to whole device pixels (multiples of 1 / content scale,
  // halves away from zero); a content scale of 0 or less leaves the offset unrounded.
  void translateSnapped(Vector2<float> offset);
  void scale(Vector2<float> factors);

private:
  std::shared_ptr<char> m_lifetime;
};

}  // namespace fyrne::gfx
