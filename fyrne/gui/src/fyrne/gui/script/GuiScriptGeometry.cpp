#include "script/GuiScriptGeometry.h"

#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gfx/Vector3.h>
#include <fyrne/script/LuaClassBinder.h>

#include <fmt/format.h>

#include <cmath>

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;
using Vec2 = gfx::Vector2<float>;
using Vec3 = gfx::Vector3<float>;
using RectF = gfx::Rect<float>;
using Color = gfx::Color4<float>;

// Each component to the nearest multiple of `step` (halves away from zero), in double; a step
// of 0 or less leaves the vector as it is, a NaN step gives NaN components.
Vec2 snapped(const Vec2& v, double step) {
  if (step <= 0) {
    return v;
  }
  const auto snap = [step](float c) { return static_cast<float>(std::round(static_cast<double>(c) / step) * step); };
  return {snap(v.x), snap(v.y)};
}

// Edges included; any NaN makes it false.
bool contains(const RectF& r, const Vec2& p) {
  return p.x >= r.xy.x && p.y >= r.xy.y && p.x <= r.xy.x + r.wh.x && p.y <= r.xy.y + r.wh.y;
}

void bindVec2(lua_State* L) {
  const auto empty = [] { return Vec2{}; };
  const auto components = [](float x, float y) { return Vec2{x, y}; };
  LuaClassBinder<Vec2>(L, "Vec2")
      .addConstructors(empty, components)
      .addStaticFunction("new", empty, components)
      .addProperty(
          "x", [](const Vec2& v) { return v.x; }, [](Vec2& v, float x) { v.x = x; })
      .addProperty(
          "y", [](const Vec2& v) { return v.y; }, [](Vec2& v, float y) { v.y = y; })
      .addFunction("snapped", &snapped)
      .addFunction("__tostring", [](const Vec2& v) { return fmt::format("{},{}", v.x, v.y); })
      .addFunction("__eq", [](const Vec2& a, const Vec2& b) { return a == b; })
      .addFunction("__unm", [](const Vec2& v) { return Vec2{-v.x, -v.y}; })
      .addFunction("__add", [](const Vec2& a, const Vec2& b) { return Vec2{a.x + b.x, a.y + b.y}; })
      .addFunction("__sub", [](const Vec2& a, const Vec2& b) { return Vec2{a.x - b.x, a.y - b.y}; })
      .addFunction("__mul", [](const Vec2& v, float s) { return Vec2{v.x * s, v.y * s}; })
      .addFunction("__div", [](const Vec2& v, float s) { return Vec2{v.x / s, v.y / s}; })
      .closePlainly();
}

void bindVec3(lua_State* L) {
  const auto empty = [] { return Vec3{}; };
  const auto components = [](float x, float y, float z) { return Vec3{x, y, z}; };
  LuaClassBinder<Vec3>(L, "Vec3")
      .addConstructors(empty, components)
      .addStaticFunction("new", empty, components)
      .addProperty(
          "x", [](const Vec3& v) { return v.x; }, [](Vec3& v, float x) { v.x = x; })
      .addProperty(
          "y", [](const Vec3& v) { return v.y; }, [](Vec3& v, float y) { v.y = y; })
      .addProperty(
          "z", [](const Vec3& v) { return v.z; }, [](Vec3& v, float z) { v.z = z; })
      .addFunction("__tostring", [](const Vec3& v) { return fmt::format("{},{},{}", v.x, v.y, v.z); })
      .addFunction("__eq", [](const Vec3& a, const Vec3& b) { return a == b; })
      .addFunction("__unm", [](const Vec3& v) { return Vec3{-v.x, -v.y, -v.z}; })
      .addFunction("__add", [](const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; })
      .addFunction("__sub", [](const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; })
      .addFunction("__mul", [](const Vec3& v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; })
      .addFunction("__div", [](const Vec3& v, float s) { return Vec3{v.x / s, v.y / s, v.z / s}; })
      .closePlainly();
}

void bindRect(lua_State* L) {
  const auto empty = [] { return RectF{}; };
  const auto numbers = [](float x, float y, float w, float h) { return RectF{{x, y}, {w, h}}; };
  const auto corners = [](const Vec2& pos, const Vec2& size) { return RectF{pos, size}; };
  LuaClassBinder<RectF>(L, "Rect")
      .addConstructors(empty, numbers, corners)
      .addStaticFunction("new", empty, numbers, corners)
      .addProperty(
          "x", [](const RectF& r) { return r.xy.x; }, [](RectF& r, float x) { r.xy.x = x; })
      .addProperty(
          "y", [](const RectF& r) { return r.xy.y; }, [](RectF& r, float y) { r.xy.y = y; })
      .addProperty(
          "w", [](const RectF& r) { return r.wh.x; }, [](RectF& r, float w) { r.wh.x = w; })
      .addProperty(
          "h", [](const RectF& r) { return r.wh.y; }, [](RectF& r, float h) { r.wh.y = h; })
      .addFunction("__tostring",
                   [](const RectF& r) { return fmt::format("(({}, {}), ({}, {}))", r.xy.x, r.xy.y, r.wh.x, r.wh.y); })
      .addFunction("__eq", [](const RectF& a, const RectF& b) { return a == b; })
      .addFunction("contains", &contains)
      .closePlainly();
}

void bindColor(lua_State* L) {
  const auto black = [] { return Color{}; };
  const auto opaque = [](float r, float g, float b) { return Color{r, g, b, 1.0f}; };
  const auto channels = [](float r, float g, float b, float a) { return Color{r, g, b, a}; };
  LuaClassBinder<Color>(L, "Color")
      .addConstructors(black, opaque, channels)
      .addStaticFunction("new", black, opaque, channels)
      .addProperty(
          "r", [](const Color& c) { return c.r; }, [](Color& c, float r) { c.r = r; })
      .addProperty(
          "g", [](const Color& c) { return c.g; }, [](Color& c, float g) { c.g = g; })
      .addProperty(
          "b", [](const Color& c) { return c.b; }, [](Color& c, float b) { c.b = b; })
      .addProperty(
          "a", [](const Color& c) { return c.a; }, [](Color& c, float a) { c.a = a; })
      .addFunction("__tostring", [](const Color& c) { return fmt::format("{},{},{},{}", c.r, c.g, c.b, c.a); })
      .addFunction("__eq", [](const Color& a, const Color& b) { return a == b; })
      .addFunction("withAlpha", [](const Color& c, float a) { return Color{c.r, c.g, c.b, a}; })
      .addFunction("withMultipliedAlpha", [](const Color& c, float f) { return Color{c.r, c.g, c.b, c.a * f}; })
      .addStaticProperty("white", [] { return Color{1.0f, 1.0f, 1.0f, 1.0f}; })
      .addStaticProperty("black", [] { return Color{0.0f, 0.0f, 0.0f, 1.0f}; })
      .addStaticProperty("transparentWhite", [] { return Color{1.0f, 1.0f, 1.0f, 0.0f}; })
      .addStaticProperty("transparentBlack", [] { return Color{0.0f, 0.0f, 0.0f, 0.0f}; })
      .closePlainly();
}

}  // namespace

void bindGeometryClasses(lua_State* L) {
  bindVec2(L);
  bindVec3(L);
  bindRect(L);
  bindColor(L);
}

}  // namespace fyrne::gui::detail
