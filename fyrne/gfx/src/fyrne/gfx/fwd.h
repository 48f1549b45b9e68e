#pragma once

// Forward declarations of the graphics types, so headers can name them without including
// each other.

namespace fyrne::gfx {

template <typename T>
struct Vector2;
template <typename T>
struct Vector3;
template <typename T>
struct Rect;
template <typename T>
struct Color4;
template <typename Position, typename TexCoord, typename Color>
struct Vertex;
struct Matrix4;
struct RoundedRectGeometry;

}  // namespace fyrne::gfx
