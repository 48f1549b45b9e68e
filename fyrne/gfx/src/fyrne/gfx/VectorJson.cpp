/*
 * Converts two- and three-component vectors to JSON arrays and back. The traits reduce each vector
 * type to a std::array of its components, so one writing and one reading template serve both
 * lengths. Writing unpacks the Any and fills a fresh array; reading gathers the numbers first and
 * leaves the conversion to the stored type to the Any.
 */
#include "fyrne/gfx/VectorJson.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <type_traits>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/detail/NumberNarrowing.h"

namespace fyrne::gfx {
namespace {

// The primary template has no definition, so a V other than the two specialised below fails to
// compile.
template <typename V>
struct VectorTraits;
template <typename T>
struct VectorTraits<Vector2<T>> {
  using Component = T;
  static constexpr std::size_t kSize = 2;
  static std::array<T, 2> components(const Vector2<T>& v) { return {v.x, v.y}; }
  static Vector2<T> make(const std::array<T, 2>& c) { return {c[0], c[1]}; }
};
template <typename T>
struct VectorTraits<Vector3<T>> {
  using Component = T;
  static constexpr std::size_t kSize = 3;
  static std::array<T, 3> components(const Vector3<T>& v) { return {v.x, v.y, v.z}; }
  static Vector3<T> make(const std::array<T, 3>& c) { return {c[0], c[1], c[2]}; }
};

// A JSON number or boolean (false 0, true 1) as a double; the library's type error 302 for
// anything else.
double numberOf(const nlohmann::json& element) {
  // get<double>() refuses a boolean with type error 302, so booleans have to be taken out first.
  if (element.is_boolean()) {
    return element.get<bool>() ? 1 : 0;
  }
  return element.get<double>();
}

}  // namespace

template <typename V>
void vectorToJson(const Any& value, nlohmann::json& json) {
  using Traits = VectorTraits<V>;
  const V* vector = Any::tryGet<V>(&value);
  const auto components = Traits::components(vector != nullptr ? *vector : V{});
  json = nlohmann::json::array();
  for (const auto component : components) {
    if constexpr (std::is_floating_point_v<typename Traits::Component>) {
      // A float widens to double exactly: 0.5F is written as 0.5, and 0.1F as 0.10000000149011612.
      json.push_back(static_cast<double>(component));
    } else {
      json.push_back(component);
    }
  }
}

template <typename V>
void vectorFromJson(const nlohmann::json& json, Any& value) {
  using Traits = VectorTraits<V>;
  std::array<typename Traits::Component, Traits::kSize> components{};
  for (std::size_t i = 0; i < Traits::kSize; ++i) {
    // at() checks the length of an array; operator[] on anything else raises the type error.
    const nlohmann::json& element = json.is_array() ? json.at(i) : json[i];
    // A double holds each 32-bit integer exactly, so integer components lose nothing on this
    // route.
    const double number = numberOf(element);
    if constexpr (std::is_floating_point_v<typename Traits::Component>) {
      components[i] = detail::toFloatWithinRange(number);
    } else {
      components[i] = detail::toInt32TowardZero(number);
    }
  }
  // Reached only when no element threw, so a failed read leaves value as it was.
  const bool res = value.convertFrom(Traits::make(components), value.type());
  FYRNE_ASSERT(res);
}

// The bodies are visible only in this file, so a further vector type needs lines here and matching
// extern ones in the header.
template void vectorToJson<Vector2<float>>(const Any&, nlohmann::json&);
template void vectorToJson<Vector3<float>>(const Any&, nlohmann::json&);
template void vectorToJson<Vector2<int>>(const Any&, nlohmann::json&);
template void vectorToJson<Vector3<int>>(const Any&, nlohmann::json&);
template void vectorFromJson<Vector2<float>>(const nlohmann::json&, Any&);
template void vectorFromJson<Vector3<float>>(const nlohmann::json&, Any&);
template void vectorFromJson<Vector2<int>>(const nlohmann::json&, Any&);
template void vectorFromJson<Vector3<int>>(const nlohmann::json&, Any&);

}  // namespace fyrne::gfx
