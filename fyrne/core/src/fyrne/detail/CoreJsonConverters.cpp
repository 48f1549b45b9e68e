#include "fyrne/detail/CoreJsonConverters.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Logger.h"
#include "fyrne/Path.h"
#include "fyrne/TextForms.h"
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

// Numbers are checked before they are converted: an integer type takes only an integer within
// its range, a floating-point type any number; booleans and floating-point numbers never read
// as integers, and nothing is wrapped or truncated. A refusal raises the library's type error,
// as a JSON value of the wrong kind does.
[[noreturn]] void refuseNumber(const Json& in, std::string_view wanted) {
  throw Json::type_error::create(302, fmt::format("type must be {}, but is {}", wanted, in.dump()), &in);
}

void requireNumber(const Json& in) {
  if (!in.is_number()) {
    throw Json::type_error::create(302, fmt::format("type must be number, but is {}", in.type_name()), &in);
  }
}

template <typename T>
T integerFromJson(const Json& in, std::string_view typeName) {
  requireNumber(in);
  if (in.is_number_unsigned()) {
    const auto value = in.get<unsigned long long>();
    if (std::in_range<T>(value)) {
      return static_cast<T>(value);
    }
  } else if (in.is_number_integer()) {
    const auto value = in.get<long long>();
    if (std::in_range<T>(value)) {
      return static_cast<T>(value);
    }
  }
  refuseNumber(in, fmt::format("an integer within the range of {}", typeName));
}

template <typename T>
T floatFromJson(const Json& in) {
  requireNumber(in);
  return static_cast<T>(in.get<double>());
}

template <typename T>
void nativeFromJson(const Json& in, Any& target) {
  bool res = false;
  if constexpr (std::is_same_v<T, std::string>) {
    res = target.fromString(in.get<std::string>(), target.type());
  } else if constexpr (std::is_same_v<T, bool>) {
    res = target.convertFrom<T>(in.get<bool>(), target.type());
  } else if constexpr (std::is_floating_point_v<T>) {
    res = target.convertFrom<T>(floatFromJson<T>(in), target.type());
  } else {
    res = target.convertFrom<T>(integerFromJson<T>(in, target.type().name), target.type());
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

// The largest number of whole seconds a time point holds (its nanoseconds are a signed 64-bit
// count).
constexpr unsigned long long kMaxTimePointSeconds = 9'223'372'036ULL;

// Whole seconds since 1970, the fraction dropped. A time before 1970 has no such number: it is
// written as 0, with a warning.
void timePointToJson(const Any& value, Json& out) {
  const std::optional<TimePoint> castRes = value.tryConvert<TimePoint>();
  FYRNE_ASSERT(castRes.has_value());
  const long long seconds = castRes->time_since_epoch().count() / 1'000'000'000;
  if (castRes->time_since_epoch().count() < 0) {
    getLogger("core")->warn("A time before 1970 is written as 0: {}", formatTimePoint(*castRes));
    out = 0ULL;
    return;
  }
  out = static_cast<unsigned long long>(seconds);
}

// A number as whole seconds (from 0 to the largest the time point holds), or a text in the
// "%FT%TZ" form, which earlier versions wrote. A text that is no time point leaves the target
// empty, which the serializer reports as "fromJson failed".
void timePointFromJson(const Json& in, Any& target) {
  if (in.is_string()) {
    const TypeInfo& type = target.type();
    if (!target.fromString(in.get_ref<const std::string&>(), type)) {
      target.reset();
    }
    return;
  }
  const auto seconds = integerFromJson<unsigned long long>(in, "TimePoint");
  if (seconds > kMaxTimePointSeconds) {
    refuseNumber(in, "whole seconds from 0 to 9223372036");
  }
  const bool res = target.convertFrom<unsigned long long>(seconds, target.type());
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
