#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/gfx/ValueTypes.h"
#include "fyrne/gfx/detail/NumberNarrowing.h"
#include "fyrne/gfx/detail/TextConversions.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GlobalRef.h"
#include "fyrne/gui/GuiEnumValues.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/GuiValueText.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/ObserverCallbacks.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/SortCompare.h"
#include "fyrne/gui/StyleNameSet.h"
#include "fyrne/gui/TagId.h"
#include "registry/EnumTableRegistration.h"

namespace fyrne::gui {
namespace {

// ---- Length and Angle as numbers ---------------------------------------------------------------

// A number becomes a length in points or an angle in radians.
template <typename M>
constexpr typename M::Unit kNumberUnit{};  // kPoints and kRadians are both 0
static_assert(kNumberUnit<Length> == Length::Unit::kPoints && kNumberUnit<Angle> == Angle::Unit::kRadians);

// The number alone, whatever the unit (90 degrees give 90). Integers are taken toward zero,
// with NaN 0 and values beyond the type's range at its nearest end.
template <typename M, typename N>
std::optional<N> measureToNumber(const M& measure) {
  if constexpr (std::is_same_v<N, bool>) {
    return measure.value != 0;  // a NaN gives true
  } else if constexpr (std::is_floating_point_v<N>) {
    return static_cast<N>(measure.value);
  } else {
    return gfx::detail::toIntegerTowardZero<N>(measure.value);
  }
}

template <typename M, typename N>
std::optional<M> numberToMeasure(const N& number) {
  if constexpr (std::is_same_v<N, bool>) {
    return M{number ? 1.0f : 0.0f, kNumberUnit<M>};
  } else {
    return M{gfx::detail::toFloat(static_cast<double>(number)), kNumberUnit<M>};
  }
}

// Text first, then the numbers in this order.
template <typename M, auto Parse>
void registerMeasureConversions(TypeDb& db) {
  gfx::detail::registerTextConversions<M, Parse>(db);
  auto withNumber = [&db]<typename N>(std::type_identity<N>) {
    db.registerConversion<M, N, &measureToNumber<M, N>>();
    db.registerConversion<N, M, &numberToMeasure<M, N>>();
  };
  withNumber(std::type_identity<unsigned int>{});
  withNumber(std::type_identity<unsigned long long>{});
  withNumber(std::type_identity<int>{});
  withNumber(std::type_identity<long long>{});
  withNumber(std::type_identity<double>{});
  withNumber(std::type_identity<float>{});
  withNumber(std::type_identity<bool>{});
}

// ---- StyleNameSet as JSON: a string holding its text -------------------------------------------

void styleNamesToJson(const Any& value, nlohmann::json& json) {
  const StyleNameSet* names = Any::tryGet<StyleNameSet>(&value);
  json = names != nullptr ? toString(*names) : std::string();
}

// Not a string: the library's type error. A text that is no set (too many names) leaves the
// target empty, which the serializer reports as "fromJson failed".
void styleNamesFromJson(const nlohmann::json& json, Any& value) {
  std::optional<StyleNameSet> names = parseStyleNameSet(json.get<std::string>());
  if (!names) {
    value.reset();
    return;
  }
  value = Any(std::move(*names));
}

}  // namespace

void registerGuiValueTypes(TypeDb& db) {
  db.registerPrimitive<Length>("Length");
  registerMeasureConversions<Length, &parseLength>(db);
  detail::registerEnumTable<kLengthUnitValues>(db, "LengthUnit");
  db.registerPrimitive<Angle>("Angle");
  registerMeasureConversions<Angle, &parseAngle>(db);
  detail::registerEnumTable<kAngleUnitValues>(db, "AngleUnit");

  gfx::registerValueTypes(db);

  db.registerPrimitive<KeyModifierState>("KeyModifierState");
  db.registerEnum<PropId>("PropId");
  db.registerEnum<TagId>("TagId");
  db.registerPrimitive<StyleNameSet>("StyleNameSet");
  gfx::detail::registerTextConversions<StyleNameSet, &parseStyleNameSet>(db);
  const TypeInfo& styleNames = typeInfo<StyleNameSet>();
  db.setFunction(styleNames, &TypeFunctions::toJson, &styleNamesToJson);
  db.setFunction(styleNames, &TypeFunctions::fromJson, &styleNamesFromJson);

  // Prop values without a name of their own: a reference to a document global (any write of
  // one counts as a change), the comparison function of "sortCompare" and the observer
  // element's callbacks.
  db.registerAnonymousType<GlobalRef>();
  db.registerAnonymousType<SortCompare>();
  db.registerAnonymousType<ObserverFactory>();
  db.registerAnonymousType<ObserverUpdater>();
  db.registerAnonymousType<ObserverFilter>();
}

}  // namespace fyrne::gui
