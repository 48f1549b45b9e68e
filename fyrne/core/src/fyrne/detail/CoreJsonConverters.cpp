#include "fyrne/detail/CoreJsonConverters.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"

namespace fyrne::detail {
namespace {

using Json = nlohmann::json;

// The value held as T itself or as an engaged optional T; anything else means the value's
// record does not match what it holds, a faulty registration.
template <typename T>
const T& heldValue(const Any& value) {
  const T* castRes = Any::tryGet<T>(&value);
  FYRNE_ASSERT(castRes != nullptr);
  return *castRes;
}

template <typename T>
void nativeToJson(const Any& value, Json& out) {
  if constexpr (std::is_same_v<T, float>) {
    out = static_cast<double>(heldValue<T>(value));
  } else {
    out = heldValue<T>(value);
  }
}

// The library's conversion to T (numbers cast; type errors raised), stored into the target's
// own type.
template <typename T>
void nativeFromJson(const Json& in, Any& target) {
  bool res = false;
  if constexpr (std::is_same_v<T, std::string>) {
    res = target.fromString(in.get<std::string>(), target.type());
  } else {
    res = target.convertFrom<T>(in.get<T>(), target.type());
  }
  FYRNE_ASSERT(res);
}

void pathToJson(const Any& value, Json& out) {
  const std::optional<Path> castRes = value.tryConvert<Path>();
  FYRNE_ASSERT(castRes.has_value());
  if (castRes->valid()) {
    out = std::string(castRes->text());
  } else {
    out = nullptr;
  }
}

void pathFromJson(const Json& in, Any& target) {
  bool res = false;
  if (in.is_null()) {
    res = target.convertFrom<Path>(Path{}, target.type());
  } else {
    res = target.fromString(in.get<std::string>(), target.type());
  }
  FYRNE_ASSERT(res);
}

// Through the registered conversion to unsigned 64-bit (whole seconds) when that reads back
// to the same time point. A time point with a fraction of a second would lose it there, and one
// before 1970 would become a wrapped number above the signed range (which BSON cannot hold),
// so these are written in their text form instead.
void timePointToJson(const Any& value, Json& out) {
  const std::optional<unsigned long long> castRes = value.tryConvert<unsigned long long>();
  FYRNE_ASSERT(castRes.has_value());
  Any readBack;
  if (*castRes <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()) &&
      readBack.convertFrom<unsigned long long>(*castRes, value.type()) && readBack.equals(value)) {
    out = *castRes;
    return;
  }
  std::optional<std::string> text = value.tryConvert<std::string>();
  FYRNE_ASSERT(text.has_value());
  out = std::move(*text);
}

// A number as whole seconds, a text in the "%FT%TZ" form. A text that is no time point leaves
// the target empty, which the serializer reports as "fromJson failed".
void timePointFromJson(const Json& in, Any& target) {
  if (in.is_string()) {
    const TypeInfo& type = target.type();
    if (!target.fromString(in.get_ref<const std::string&>(), type)) {
      target.reset();
    }
    return;
  }
  const bool res = target.convertFrom<unsigned long long>(in.get<unsigned long long>(), target.type());
  FYRNE_ASSERT(res);
}

void byteSizeToJson(const Any& value, Json& out) {
  const std::optional<unsigned long long> castRes = value.tryConvert<unsigned long long>();
  FYRNE_ASSERT(castRes.has_value());
  out = *castRes;
}

template <typename T>
void install(TypeDb& db, void (*toJson)(const Any&, Json&), void (*fromJson)(const Json&, Any&)) {
  const TypeInfo& type = typeInfo<T>();
  db.setFunction(type, &TypeFunctions::toJson, toJson);
  db.setFunction(type, &TypeFunctions::fromJson, fromJson);
}

}  // namespace

void installCoreJsonConverters(TypeDb& db) {
  install<bool>(db, &nativeToJson<bool>, &nativeFromJson<bool>);
  install<int>(db, &nativeToJson<int>, &nativeFromJson<int>);
  install<unsigned int>(db, &nativeToJson<unsigned int>, &nativeFromJson<unsigned int>);
  install<long long>(db, &nativeToJson<long long>, &nativeFromJson<long long>);
  install<unsigned long long>(db, &nativeToJson<unsigned long long>, &nativeFromJson<unsigned long long>);
  install<float>(db, &nativeToJson<float>, &nativeFromJson<float>);
  install<double>(db, &nativeToJson<double>, &nativeFromJson<double>);
  install<std::string>(db, &nativeToJson<std::string>, &nativeFromJson<std::string>);
  install<Path>(db, &pathToJson, &pathFromJson);
  install<TimePoint>(db, &timePointToJson, &timePointFromJson);
  install<ByteSize>(db, &byteSizeToJson, &nativeFromJson<unsigned long long>);
}

}  // namespace fyrne::detail
