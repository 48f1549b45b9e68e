#include "fyrne/detail/CoreJsonConverters.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>
#include <limits>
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
#include "fyrne/detail/PackedDocument.h"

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
// its range, a floating-point type any number within its range (a Float32 no finite number
// beyond it, which would read as an infinity that JSON cannot write back); booleans and
// floating-point numbers never read as integers, and nothing is wrapped or truncated. A refusal raises the library's type error,
// as a JSON value of the wrong kind does.
//
// The readers take either document form, the library's value or an indexed MessagePack value,
// and read both alike; the indexed one is read without building a library value for it.
std::string dumped(const Json& in) { return in.dump(); }
std::string dumped(const PackedValue& in) { return in.toJson().dump(); }

const Json* context(const Json& in) { return &in; }
const Json* context(const PackedValue&) { return nullptr; }

std::string_view textOf(const Json& in) { return in.get_ref<const std::string&>(); }
std::string_view textOf(const PackedValue& in) { return in.text(); }

// The text of a string value; anything else raises the type error of the library's get<std::string>.
template <typename J>
std::string_view stringOf(const J& in) {
  if (!in.is_string()) {
    throw Json::type_error::create(302, fmt::format("type must be string, but is {}", in.type_name()), context(in));
  }
  return textOf(in);
}

template <typename J>
[[noreturn]] void refuseNumber(const J& in, std::string_view wanted) {
  throw Json::type_error::create(302, fmt::format("type must be {}, but is {}", wanted, dumped(in)), context(in));
}

template <typename J>
void requireNumber(const J& in) {
  if (!in.is_number()) {
    throw Json::type_error::create(302, fmt::format("type must be number, but is {}", in.type_name()), context(in));
  }
}

template <typename T, typename J>
T integerFromJson(const J& in, std::string_view typeName) {
  requireNumber(in);
  if (in.is_number_unsigned()) {
    const auto value = in.template get<unsigned long long>();
    if (std::in_range<T>(value)) {
      return static_cast<T>(value);
    }
  } else if (in.is_number_integer()) {
    const auto value = in.template get<long long>();
    if (std::in_range<T>(value)) {
      return static_cast<T>(value);
    }
  }
  refuseNumber(in, fmt::format("an integer within the range of {}", typeName));
}

template <typename T, typename J>
T floatFromJson(const J& in, std::string_view typeName) {
  requireNumber(in);
  const auto value = in.template get<double>();
  if (std::isfinite(value) && std::abs(value) > static_cast<double>(std::numeric_limits<T>::max())) {
    refuseNumber(in, fmt::format("a number within the range of {}", typeName));
  }
  return static_cast<T>(value);
}

// A text into the target; a String target takes it without a further copy.
bool textInto(std::string_view text, Any& target) {
  const TypeInfo& type = target.type();
  if (&type == &typeRecord<std::string>()) {
    target = Any(std::string(text));
    return true;
  }
  return target.fromString(text, type);
}

template <typename T, typename J>
void nativeFromJson(const J& in, Any& target) {
  bool res = false;
  if constexpr (std::is_same_v<T, std::string>) {
    res = textInto(stringOf(in), target);
  } else if constexpr (std::is_same_v<T, bool>) {
    res = target.convertFrom<T>(in.template get<bool>(), target.type());
  } else if constexpr (std::is_floating_point_v<T>) {
    res = target.convertFrom<T>(floatFromJson<T>(in, target.type().name), target.type());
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

template <typename J>
void pathFromJson(const J& in, Any& target) {
  bool res = false;
  if (in.is_null()) {
    res = target.convertFrom<Path>(Path{}, target.type());
  } else {
    res = target.fromString(stringOf(in), target.type());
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
template <typename J>
void timePointFromJson(const J& in, Any& target) {
  if (in.is_string()) {
    const TypeInfo& type = target.type();
    if (!target.fromString(textOf(in), type)) {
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

using JsonReader = void (*)(const Json&, Any&);

// The core readers of both document forms: what installCoreJsonConverters installs as fromJson
// beside the same reader of indexed values.
struct CoreReader {
  JsonReader json;
  PackedReader packed;
};

// The types records hold most come first: every primitive read looks its type up here.
constexpr CoreReader kCoreReaders[] = {
    {&nativeFromJson<std::string, Json>, &nativeFromJson<std::string, PackedValue>},
    {&nativeFromJson<long long, Json>, &nativeFromJson<long long, PackedValue>},
    {&nativeFromJson<unsigned long long, Json>, &nativeFromJson<unsigned long long, PackedValue>},
    {&nativeFromJson<int, Json>, &nativeFromJson<int, PackedValue>},
    {&nativeFromJson<bool, Json>, &nativeFromJson<bool, PackedValue>},
    {&timePointFromJson<Json>, &timePointFromJson<PackedValue>},
    {&pathFromJson<Json>, &pathFromJson<PackedValue>},
    {&nativeFromJson<double, Json>, &nativeFromJson<double, PackedValue>},
    {&nativeFromJson<float, Json>, &nativeFromJson<float, PackedValue>},
    {&nativeFromJson<unsigned int, Json>, &nativeFromJson<unsigned int, PackedValue>},
};

// The value nativeFromJson<T> puts into a value of T's own type, made directly.
template <typename T, typename J>
Any nativeMade(const J& in, const TypeInfo& type) {
  if constexpr (std::is_same_v<T, std::string>) {
    return Any(std::string(stringOf(in)));
  } else if constexpr (std::is_same_v<T, bool>) {
    return Any(in.template get<bool>());
  } else if constexpr (std::is_floating_point_v<T>) {
    return Any(floatFromJson<T>(in, type.name));
  } else {
    return Any(integerFromJson<T>(in, type.name));
  }
}

// The value pathFromJson puts into a Path: the registered text conversion is the Path's parse.
template <typename J>
Any pathMade(const J& in, const TypeInfo&) {
  if (in.is_null()) {
    return Any(Path{});
  }
  return Any(Path(stringOf(in)));
}

// What nativeFromJson<T> puts into a value of T's own type, written into the object.
template <typename T, typename J>
bool nativeStored(const J& in, const TypeInfo& type, void* target) {
  T& object = *static_cast<T*>(target);
  if constexpr (std::is_same_v<T, std::string>) {
    object.assign(stringOf(in));
  } else if constexpr (std::is_same_v<T, bool>) {
    object = in.template get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    object = floatFromJson<T>(in, type.name);
  } else {
    object = integerFromJson<T>(in, type.name);
  }
  return true;
}

template <typename J>
bool pathStored(const J& in, const TypeInfo&, void* target) {
  *static_cast<Path*>(target) = in.is_null() ? Path{} : Path(stringOf(in));
  return true;
}

// A ByteSize reads as its unsigned count (the UInt64 reader, named by the field's type).
template <typename J>
bool byteSizeStored(const J& in, const TypeInfo& type, void* target) {
  *static_cast<ByteSize*>(target) = ByteSize(integerFromJson<unsigned long long>(in, type.name));
  return true;
}

// The whole seconds timePointFromJson reads; its text form is left to it.
template <typename J>
bool timePointStored(const J& in, const TypeInfo&, void* target) {
  if (in.is_string()) {
    return false;
  }
  const auto seconds = integerFromJson<unsigned long long>(in, "TimePoint");
  if (seconds > kMaxTimePointSeconds) {
    refuseNumber(in, "whole seconds from 0 to 9223372036");
  }
  const std::chrono::nanoseconds count{static_cast<long long>(seconds) * 1'000'000'000LL};
  *static_cast<TimePoint*>(target) = TimePoint{count};
  return true;
}

// The core readers that fill a value of their own type, with the same reading made directly and
// written into an object of that type. TimePoint and ByteSize are only written in place.
struct CoreMade {
  JsonReader json;
  TypeInfo& (*type)();
  CoreMaker<Json> fromJson;
  CoreMaker<PackedValue> fromPacked;
  CoreStorer<Json> storedFromJson;
  CoreStorer<PackedValue> storedFromPacked;
};

template <typename T>
constexpr CoreMade nativeEntry() {
  return {&nativeFromJson<T, Json>, &typeRecord<T>, &nativeMade<T, Json>, &nativeMade<T, PackedValue>,
          &nativeStored<T, Json>, &nativeStored<T, PackedValue>};
}

const CoreMade kCoreMade[] = {
    nativeEntry<std::string>(),
    nativeEntry<long long>(),
    nativeEntry<unsigned long long>(),
    nativeEntry<int>(),
    nativeEntry<bool>(),
    {&timePointFromJson<Json>, &typeRecord<TimePoint>, nullptr, nullptr, &timePointStored<Json>,
     &timePointStored<PackedValue>},
    {&pathFromJson<Json>, &typeRecord<Path>, &pathMade<Json>, &pathMade<PackedValue>, &pathStored<Json>,
     &pathStored<PackedValue>},
    {&nativeFromJson<unsigned long long, Json>, &typeRecord<ByteSize>, nullptr, nullptr, &byteSizeStored<Json>,
     &byteSizeStored<PackedValue>},
    nativeEntry<double>(),
    nativeEntry<float>(),
    nativeEntry<unsigned int>(),
};

// The entry of a type read by its core converter; null for any other type.
const CoreMade* coreEntry(const TypeInfo& type) {
  if (type.functions == nullptr || type.functions->fromJson == nullptr) {
    return nullptr;
  }
  for (const CoreMade& made : kCoreMade) {
    if (made.json == type.functions->fromJson && &made.type() == &type) {
      return &made;
    }
  }
  return nullptr;
}

template <typename T>
void install(TypeDb& db, void (*toJson)(const Any&, Json&), JsonReader fromJson) {
  const TypeInfo& type = typeInfo<T>();
  db.setFunction(type, &TypeFunctions::toJson, toJson);
  db.setFunction(type, &TypeFunctions::fromJson, fromJson);
}

}  // namespace

void installCoreJsonConverters(TypeDb& db) {
  install<bool>(db, &nativeToJson<bool>, &nativeFromJson<bool, Json>);
  install<int>(db, &nativeToJson<int>, &nativeFromJson<int, Json>);
  install<unsigned int>(db, &nativeToJson<unsigned int>, &nativeFromJson<unsigned int, Json>);
  install<long long>(db, &nativeToJson<long long>, &nativeFromJson<long long, Json>);
  install<unsigned long long>(db, &nativeToJson<unsigned long long>, &nativeFromJson<unsigned long long, Json>);
  install<float>(db, &nativeToJson<float>, &nativeFromJson<float, Json>);
  install<double>(db, &nativeToJson<double>, &nativeFromJson<double, Json>);
  install<std::string>(db, &nativeToJson<std::string>, &nativeFromJson<std::string, Json>);
  install<Path>(db, &pathToJson, &pathFromJson<Json>);
  install<TimePoint>(db, &timePointToJson, &timePointFromJson<Json>);
  install<ByteSize>(db, &byteSizeToJson, &nativeFromJson<unsigned long long, Json>);
}

PackedReader corePackedReader(const TypeInfo& type) {
  if (type.functions == nullptr || type.functions->fromJson == nullptr) {
    return nullptr;
  }
  for (const CoreReader& reader : kCoreReaders) {
    if (reader.json == type.functions->fromJson) {
      return reader.packed;
    }
  }
  return nullptr;
}

template <typename J>
CoreMaker<J> coreMaker(const TypeInfo& type) {
  const CoreMade* made = coreEntry(type);
  if (made == nullptr) {
    return nullptr;
  }
  if constexpr (std::is_same_v<J, PackedValue>) {
    return made->fromPacked;
  } else {
    return made->fromJson;
  }
}

template <typename J>
CoreStorer<J> coreStorer(const TypeInfo& type) {
  const CoreMade* made = coreEntry(type);
  if (made == nullptr) {
    return nullptr;
  }
  if constexpr (std::is_same_v<J, PackedValue>) {
    return made->storedFromPacked;
  } else {
    return made->storedFromJson;
  }
}

template <typename J>
std::string_view coreText(const J& in) {
  return stringOf(in);
}

template CoreMaker<Json> coreMaker<Json>(const TypeInfo&);
template CoreMaker<PackedValue> coreMaker<PackedValue>(const TypeInfo&);
template CoreStorer<Json> coreStorer<Json>(const TypeInfo&);
template CoreStorer<PackedValue> coreStorer<PackedValue>(const TypeInfo&);
template std::string_view coreText<Json>(const Json&);
template std::string_view coreText<PackedValue>(const PackedValue&);

}  // namespace fyrne::detail
