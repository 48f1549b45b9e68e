/*
 * Registers the colour, vector and rectangle types with a TypeDb, so that generic code can reach
 * their fields and convert their values. Each helper first registers a type as a primitive with
 * its named fields, then attaches its conversions: text for colours, rectangles and two-component
 * vectors, JSON functions for vectors. The two Vector2 types also convert into each other. All
 * results go into the database passed in; nothing is kept here.
 */
#include "fyrne/gfx/ValueTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/ValueText.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/VectorJson.h"
#include "fyrne/gfx/detail/NumberNarrowing.h"
#include "fyrne/gfx/detail/TextConversions.h"

namespace fyrne::gfx {
namespace {

// Plain data that sits inline in an Any: no value of these types allocates.
template <typename... T>
constexpr bool kPlainInline = ((std::is_trivially_copyable_v<T> && fyrne::detail::kAnyStoresInline<T>) && ...);
// Stops the build if one of these types gains a member that is not trivially copyable or outgrows
// the inline storage of Any.
static_assert(kPlainInline<Color4<float>, Vector2<float>, Vector3<float>, Rect<float>, Vector2<int>, Vector3<int>,
                           Rect<int>>);

// ---- Vec2F <-> Vec2I --------------------------------------------------------------------------

std::optional<Vector2<int>> floatToIntVector(const Vector2<float>& v) {
  // Narrowing goes through the helper because a plain cast of a float outside the int range, or of
  // NaN, is undefined behaviour.
  return Vector2<int>{detail::toInt32TowardZero(v.x), detail::toInt32TowardZero(v.y)};
}

std::optional<Vector2<float>> intToFloatVector(const Vector2<int>& v) {
  // A float holds integers exactly only up to 2^24, so 16777217 comes back as 16777216.
  return Vector2<float>{static_cast<float>(v.x), static_cast<float>(v.y)};
}

// Runs once for each registerVector2 instantiation, so the same pair is registered twice on one
// database, the first time before Vec2I itself has been registered.
void registerVectorPairConversions(TypeDb& db) {
  db.registerConversion<Vector2<float>, Vector2<int>, &floatToIntVector>();
  db.registerConversion<Vector2<int>, Vector2<float>, &intToFloatVector>();
}

template <typename V>
void registerJson(TypeDb& db) {
  const TypeInfo& type = typeInfo<V>();
  db.setFunction(type, &TypeFunctions::toJson, &vectorToJson<V>);
  db.setFunction(type, &TypeFunctions::fromJson, &vectorFromJson<V>);
}

// ---- the types ----------------------------------------------------------------------------------

void registerColor(TypeDb& db) {
  using C = Color4<float>;
  db.registerPrimitive<C>("Color", [](TypeBuilder<C>& t) {
    t.bindField<&C::r>("r");
    t.bindField<&C::g>("g");
    t.bindField<&C::b>("b");
    t.bindField<&C::a>("a");
  });
  detail::registerTextConversions<C, &parseColor>(db);
}

// Parse is a template argument because the parsers take the same string_view and differ only in
// return type, so they cannot be overloads chosen by T. It must return an optional of the same
// vector type.
template <typename T, auto Parse>
void registerVector2(TypeDb& db, std::string_view name) {
  using V = Vector2<T>;
  db.registerPrimitive<V>(name, [](TypeBuilder<V>& t) {
    // The template keyword is needed because the type of t depends on T; registerColor, with its
    // fixed type, does without it.
    t.template bindField<&V::x>("x");
    t.template bindField<&V::y>("y");
  });
  detail::registerTextConversions<V, Parse>(db);
  registerJson<V>(db);
  registerVectorPairConversions(db);
}

// Takes no parser: three-component vectors get JSON functions but no text conversions.
template <typename T>
void registerVector3(TypeDb& db, std::string_view name) {
  using V = Vector3<T>;
  db.registerPrimitive<V>(name, [](TypeBuilder<V>& t) {
    t.template bindField<&V::x>("x");
    t.template bindField<&V::y>("y");
    t.template bindField<&V::z>("z");
  });
  registerJson<V>(db);
}

// Without JSON operations of their own, rectangles (and colours) are written and read by the
// serializer through their text form.
template <typename T, auto Parse>
void registerRect(TypeDb& db, std::string_view name) {
  using R = Rect<T>;
  db.registerPrimitive<R>(name, [](TypeBuilder<R>& t) {
    t.template bindField<&R::xy>("xy");
    t.template bindField<&R::wh>("wh");
  });
  detail::registerTextConversions<R, Parse>(db);
}

}  // namespace

void registerValueTypes(TypeDb& db) {
  registerColor(db);
  registerVector2<float, &parseVector2F>(db, "Vec2F");
  registerVector3<float>(db, "Vec3F");
  registerRect<float, &parseRectF>(db, "RectF");
  registerVector2<int, &parseVector2I>(db, "Vec2I");
  registerVector3<int>(db, "Vec3I");
  registerRect<int, &parseRectI>(db, "RectI");
}

}  // namespace fyrne::gfx
