#pragma once

#include "fyrne/fwd.h"

namespace fyrne::gfx {

// Registers the graphics value types as primitives of the module being bound (the GUI's bind
// step calls it while "gui" is the current module), in this order: "Color", "Vec2F", "Vec3F",
// "RectF", "Vec2I", "Vec3I", "RectI". Each gets componentwise equality and its components as
// fields; "Color", "Vec2F", "RectF", "Vec2I" and "RectI" convert to and from "String"; the
// four vectors have their JSON form (VectorJson.h), and "Vec2F" and "Vec2I" convert into each
// other. The core value types (Float32, Int32, String) must be registered already.
void registerValueTypes(TypeDb& db);

}  // namespace fyrne::gfx
