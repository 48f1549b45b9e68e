#pragma once

#include <nlohmann/json_fwd.hpp>

#include "fyrne/fwd.h"
#include "fyrne/gfx/fwd.h"

namespace fyrne::gfx {

// The JSON form of the vector types (V is Vector2 or Vector3 of float or int): an array of the
// components, floats as JSON floating-point numbers, integers as JSON integers. These are the
// serializer hooks (TypeFunctions::toJson and fromJson) of "Vec2F", "Vec3F", "Vec2I", "Vec3I".

// Writes the V held in `value` (or in an engaged optional); anything else as zeros.
template <typename V>
void vectorToJson(const Any& value, nlohmann::json& json);

// Reads the components from the array's first elements (further elements are ignored) and
// stores the vector into `value` as the type `value` is declared with, converting when that
// type is not V. Numbers and booleans are accepted; a float element of an integer vector is
// taken toward zero (NaN 0, beyond the range the nearest end), and a number beyond the range of
// a float vector's components gives the nearest end of that range. Throws the JSON library's type
// error 305 for a value that is not an array, 302 for an element that is not a number, and
// out-of-range error 401 for an array with too few elements.
template <typename V>
void vectorFromJson(const nlohmann::json& json, Any& value);

// Instantiated in VectorJson.cpp for the four vector types.
extern template void vectorToJson<Vector2<float>>(const Any&, nlohmann::json&);
extern template void vectorToJson<Vector3<float>>(const Any&, nlohmann::json&);
extern template void vectorToJson<Vector2<int>>(const Any&, nlohmann::json&);
extern template void vectorToJson<Vector3<int>>(const Any&, nlohmann::json&);
extern template void vectorFromJson<Vector2<float>>(const nlohmann::json&, Any&);
extern template void vectorFromJson<Vector3<float>>(const nlohmann::json&, Any&);
extern template void vectorFromJson<Vector2<int>>(const nlohmann::json&, Any&);
extern template void vectorFromJson<Vector3<int>>(const nlohmann::json&, Any&);

}  // namespace fyrne::gfx
