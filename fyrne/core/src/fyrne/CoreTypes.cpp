/*
 * Fills a type database with the built-in types and the conversions between them. Small converter
 * functions come first; each returns an optional, where nothing means that the value is refused.
 * They are passed to the database as template arguments, so each conversion is tied to its
 * function at compile time. registerValueTypes() adds the plain values to a given database, and
 * registerTypes() calls it on the shared instance before adding events, models and actions. The
 * JSON converters have to come after all of these.
 */
#include "fyrne/CoreTypes.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Identifiers.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Nothing.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TextForms.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/core/DictionaryData.h"
#include "fyrne/core/Events.h"
#include "fyrne/core/ResourceState.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/core/TextData.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/debug/ProfilerFrame.h"
#include "fyrne/detail/CoreJsonConverters.h"
#include "fyrne/detail/ListedEnumConversions.h"
#include "fyrne/detail/ResourceTag.h"
#include "fyrne/detail/ResourceTombstone.h"

namespace fyrne::core {
namespace {

// ---- numbers --------------------------------------------------------------------------------

// Integers convert exactly when the value lies in the target's range; integers become the
// nearest floating-point value; floating point becomes an integer when it is finite and
// within the target's range (compared exactly), dropping the fraction; floating point
// converts to floating point by rounding (magnitudes beyond Float32 give an infinity).
template <typename S, typename T>
std::optional<T> numberToNumber(const S& value) {
  // std::in_range compares by mathematical value even across signedness, so Int32 -1 to UInt32 is
  // refused instead of wrapping to 4294967295.
  if constexpr (std::is_integral_v<S> && std::is_integral_v<T>) {
    if (!std::in_range<T>(value)) {
      return std::nullopt;
    }
    return static_cast<T>(value);
  } else if constexpr (std::is_integral_v<S>) {
    // Never refused, but it may round: Int32 16777217 becomes 16777216 as Float32, which has 24
    // bits of precision.
    return static_cast<T>(value);
  } else if constexpr (std::is_integral_v<T>) {
    // This test has to come first. NaN compares false against both bounds below, so it would pass
    // them and reach a cast whose result is undefined.
    if (!std::isfinite(value)) {
      return std::nullopt;
    }
    // long double holds every 64-bit integer exactly, so both bounds compare exactly.
    const auto exact = static_cast<long double>(value);
    // The range is tested before the fraction is dropped. 3.9 becomes 3, but -0.5 to UInt32 is
    // refused because it lies below 0, and 4294967295.5 is refused although its whole part would
    // fit.
    if (exact < static_cast<long double>(std::numeric_limits<T>::min()) ||
        exact > static_cast<long double>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
    return static_cast<T>(value);
  } else {
    return static_cast<T>(value);
  }
}

// The "{}" form writes a floating-point value with the fewest digits that read back to the same
// value, so Float32 0.1 gives "0.1".
template <typename N>
std::optional<std::string> numberToText(const N& value) {
  return fmt::format("{}", value);
}

// The parser is picked at compile time by exact type. The last branch takes whatever is not named
// above it, which for the Numbers list is double only; a type added to that list needs its own
// branch, or its texts go through parseFloat64().
template <typename N>
std::optional<N> textToNumber(const std::string& text) {
  if constexpr (std::is_same_v<N, int>) {
    return parseInt32(text);
  } else if constexpr (std::is_same_v<N, long long>) {
    return parseInt64(text);
  } else if constexpr (std::is_same_v<N, unsigned int>) {
    return parseUInt32(text);
  } else if constexpr (std::is_same_v<N, unsigned long long>) {
    return parseUInt64(text);
  } else if constexpr (std::is_same_v<N, float>) {
    return parseFloat32(text);
  } else {
    return parseFloat64(text);
  }
}

// An empty tag that only carries a list of types, so that a function can take the list as an
// argument and deduce the pack from it.
template <typename... Ts>
struct TypeList {};
using Numbers = TypeList<int, long long, unsigned int, unsigned long long, float, double>;

// Registers N with each other type of the list in both directions, and with text. As
// registerNumber() does this for each number type, a pair such as Int32 and Int64 is registered
// from both sides, with the same function each time.
template <typename N, typename... Ms>
void registerNumberPairs(TypeDb& db, TypeList<Ms...>) {
  auto pair = [&db]<typename M>(std::type_identity<M>) {
    // N is itself in the list, and this skips the pair of a type with itself.
    if constexpr (!std::is_same_v<M, N>) {
      db.registerConversion<N, M, &numberToNumber<N, M>>();
      db.registerConversion<M, N, &numberToNumber<M, N>>();
    }
  };
  (pair(std::type_identity<Ms>{}), ...);
  db.registerConversion<N, std::string, &numberToText<N>>();
  db.registerConversion<std::string, N, &textToNumber<N>>();
}

// The conversions are added whatever registerPrimitive() answers; that answer is only passed on.
// They also name types that registerValueTypes() registers later, such as String and the numbers
// further down.
template <typename N>
bool registerNumber(TypeDb& db, std::string_view name) {
  const bool registered = db.registerPrimitive<N>(name);
  registerNumberPairs<N>(db, Numbers{});
  return registered;
}

// ---- texts and booleans ---------------------------------------------------------------------

std::optional<std::string> boolToText(const bool& value) { return std::string(value ? "true" : "false"); }
std::optional<bool> textToBool(const std::string& text) { return parseBool(text); }

// Copies the characters, so the text no longer depends on the buffer that the view points into.
std::optional<std::string> viewToText(const std::string_view& view) { return std::string(view); }
// A view of a text would outlive the text it views, so this direction refuses every value.
std::optional<std::string_view> textToView(const std::string&) { return std::nullopt; }

// ---- byte sizes -----------------------------------------------------------------------------

std::optional<std::string> byteSizeToText(const ByteSize& size) { return fmt::format("{}", size.value); }

// A byte count never comes from a negative number: "-1" is refused instead of wrapping.
std::optional<ByteSize> textToByteSize(const std::string& text) {
  const std::optional<unsigned long long> count = parseByteCount(text);
  if (!count) {
    return std::nullopt;
  }
  return ByteSize(*count);
}

// Follows the integer rule of numberToNumber(): a size of 3000000000 bytes converts to UInt32 but
// is refused for Int32, whose maximum is 2147483647.
template <typename N>
std::optional<N> byteSizeToNumber(const ByteSize& size) {
  return numberToNumber<unsigned long long, N>(size.value);
}

// Goes through UInt64 under the rules of numberToNumber(): 1.9 gives 1 byte, while -1, NaN and
// infinity are refused. ByteSize is therefore only built here from a count that is already
// unsigned.
template <typename N>
std::optional<ByteSize> numberToByteSize(const N& value) {
  const std::optional<unsigned long long> count = numberToNumber<N, unsigned long long>(value);
  if (!count) {
    return std::nullopt;
  }
  return ByteSize(*count);
}

// The list comes from the caller, and each number type in it gets both directions, next to the two
// text conversions.
template <typename... Ns>
void registerByteSizeConversions(TypeDb& db, TypeList<Ns...>) {
  db.registerConversion<ByteSize, std::string, &byteSizeToText>();
  db.registerConversion<std::string, ByteSize, &textToByteSize>();
  auto pair = [&db]<typename N>(std::type_identity<N>) {
    db.registerConversion<ByteSize, N, &byteSizeToNumber<N>>();
    db.registerConversion<N, ByteSize, &numberToByteSize<N>>();
  };
  (pair(std::type_identity<Ns>{}), ...);
}

// ---- time points ----------------------------------------------------------------------------

std::optional<std::string> timePointToText(const TimePoint& time) { return formatTimePoint(time); }
std::optional<TimePoint> textToTimePoint(const std::string& text) { return parseTimePoint(text); }

// Whole seconds, rounded toward zero; a time before 1970 gives the two's-complement form.
std::optional<unsigned long long> timePointToSeconds(const TimePoint& time) {
  // The division drops the fraction on both sides of zero: 1.5 seconds before 1970 is -1500000000
  // ns, which gives -1 and then 18446744073709551615 as unsigned.
  return static_cast<unsigned long long>(time.time_since_epoch().count() / 1'000'000'000);
}
// Nothing for more seconds than the signed 64-bit nanosecond count holds.
std::optional<TimePoint> secondsToTimePoint(const unsigned long long& seconds) {
  // The limit is 9223372036 seconds: that many still fit once multiplied by 1000000000, and
  // 9223372037 is refused. The test must precede the multiplication, where signed overflow would
  // be undefined. The unsigned form of a time before 1970 is far above the limit, so it does not
  // convert back.
  constexpr unsigned long long kMaxSeconds = static_cast<unsigned long long>(LLONG_MAX) / 1'000'000'000ULL;
  if (seconds > kMaxSeconds) {
    return std::nullopt;
  }
  return TimePoint{std::chrono::nanoseconds{static_cast<long long>(seconds) * 1'000'000'000LL}};
}

// ---- paths ----------------------------------------------------------------------------------

std::optional<std::string> pathToText(const Path& path) {
  // An invalid path has no text to give. A text that does not parse therefore becomes a Path
  // through textToPath(), but that Path does not convert back.
  if (!path.valid()) {
    return std::nullopt;
  }
  return std::string(path.text());
}
// Never refused: a text that does not parse gives an invalid path.
std::optional<Path> textToPath(const std::string& text) { return Path(std::string_view(text)); }

}  // namespace

// Works only on the database it is given, so the value types can also be put into one other than
// the shared instance, without the events, models and actions of registerTypes().
void registerValueTypes(TypeDb& db) {
  registerNumber<int>(db, "Int32");
  registerNumber<long long>(db, "Int64");
  registerNumber<unsigned int>(db, "UInt32");
  registerNumber<unsigned long long>(db, "UInt64");
  registerNumber<float>(db, "Float32");
  registerNumber<double>(db, "Float64");
  db.registerPrimitive<std::string>("String");
  db.registerPrimitive<bool>("Bool");
  db.registerConversion<bool, std::string, &boolToText>();
  db.registerConversion<std::string, bool, &textToBool>();
  // The two directions differ on purpose of lifetime: a view can be copied into a String, while
  // the opposite conversion is registered but refuses each value.
  db.registerPrimitive<std::string_view>("StringView");
  db.registerConversion<std::string_view, std::string, &viewToText>();
  db.registerConversion<std::string, std::string_view, &textToView>();
  db.registerPrimitive<BinaryBlob>("BinaryBlob");
  db.registerPrimitive<Any>("Any");
  db.registerContainer<Dictionary<Any>>("Dictionary");
  db.registerContainer<Array<Any>>("Array");

  // The four id enums are registered without a list of names, unlike LogLevel below, since no
  // enumerators are given for them here.
  db.registerEnum<EntityId>("EntityId");
  db.registerEnum<ModuleId>("ModuleId");
  db.registerEnum<TypeId>("TypeId");
  db.registerEnum<FieldId>("FieldId");

  db.registerPrimitive<ByteSize>("ByteSize", [](TypeBuilder<ByteSize>& t) {
    using Unit = ByteSize::DisplayUnit;
    // The unit enum is registered from inside the ByteSize callback, through the builder's
    // database. These names are the enumerator names and differ from what ByteSize::suffixFor()
    // gives: "kKiB" here, "KiB" there.
    t.db().registerEnum<Unit>("ByteSizeDisplayUnit", {
                                                         {Unit::kBytesBinary, "kBytesBinary"},
                                                         {Unit::kKiB, "kKiB"},
                                                         {Unit::kMiB, "kMiB"},
                                                         {Unit::kGiB, "kGiB"},
                                                         {Unit::kTiB, "kTiB"},
                                                         {Unit::kPiB, "kPiB"},
                                                         {Unit::kBytesDecimal, "kBytesDecimal"},
                                                         {Unit::kkB, "kkB"},
                                                         {Unit::kMB, "kMB"},
                                                         {Unit::kGB, "kGB"},
                                                         {Unit::kTB, "kTB"},
                                                         {Unit::kPB, "kPB"},
                                                         {Unit::kAutoBinary, "kAutoBinary"},
                                                         {Unit::kAutoDecimal, "kAutoDecimal"},
                                                     });
    // The display units have gaps (6, 7, 14, 15, 17..31), so a number or text converts to a
    // unit only when it names one of them: UInt32 7 and the text "6" give no unit.
    registerListedEnumConversions<Unit>(t.db());
  });
  // The same six number types as in Numbers, so a size converts to and from each of them.
  registerByteSizeConversions(db, TypeList<unsigned int, unsigned long long, int, long long, double, float>{});

  // UInt64 is the only number type given a conversion here, and it counts whole seconds. A round
  // trip through it loses the part below one second, whatever the text form keeps.
  db.registerPrimitive<TimePoint>("TimePoint");
  db.registerConversion<TimePoint, std::string, &timePointToText>();
  db.registerConversion<std::string, TimePoint, &textToTimePoint>();
  db.registerConversion<TimePoint, unsigned long long, &timePointToSeconds>();
  db.registerConversion<unsigned long long, TimePoint, &secondsToTimePoint>();

  db.registerPrimitive<Path>("Path");
  db.registerConversion<Path, std::string, &pathToText>();
  db.registerConversion<std::string, Path, &textToPath>();

  db.registerPrimitive<TypeSet>("TypeSet");

  db.registerEnum<LogLevel>("LogLevel", {
                                            {LogLevel::kTrace, "kTrace"},
                                            {LogLevel::kDebug, "kDebug"},
                                            {LogLevel::kInfo, "kInfo"},
                                            {LogLevel::kWarning, "kWarning"},
                                            {LogLevel::kError, "kError"},
                                            {LogLevel::kFatal, "kFatal"},
                                            {LogLevel::kDisable, "kDisable"},
                                        });
}

// Entry point for the shared database. The value types go in first, and the JSON converters at the
// end rely on the whole registration above them.
void registerTypes() {
  TypeDb& db = TypeDb::instance();
  registerValueTypes(db);

  db.registerEnum<ObserverScope>("ObserverScope", {
                                                      {ObserverScope::kSelf, "kSelf"},
                                                      {ObserverScope::kSelfAndChildren, "kSelfAndChildren"},
                                                      {ObserverScope::kChildren, "kChildren"},
                                                  });

  // The three events are registered by name alone, with no fields bound here.
  db.registerEvent<events::StartEvent>("StartEvent");
  db.registerEvent<events::TickEvent>("TickEvent");
  db.registerEvent<events::ShutdownEvent>("ShutdownEvent");

  db.registerModel<TextData>("TextData", [](TypeBuilder<TextData>& t) { t.bindField<&TextData::content>("content"); });
  db.registerModel<DictionaryData>(
      "DictionaryData", [](TypeBuilder<DictionaryData>& t) { t.bindField<&DictionaryData::content>("content"); });
  db.registerModel<BinaryData>("BinaryData",
                               [](TypeBuilder<BinaryData>& t) { t.bindField<&BinaryData::content>("content"); });
  // The key field carries the same three options as the path of ResourceTag below.
  db.registerModel<SingletonTag>("SingletonTag", [](TypeBuilder<SingletonTag>& t) {
    t.bindField<&SingletonTag::singletonIndexKey>(
        "singletonIndexKey", FieldOptions::kIndex | FieldOptions::kTransient | FieldOptions::kReadOnly);
  });

  // Actions running on worker threads load and save resources as nested actions; these two
  // may run there directly instead of being deferred to the main thread.
  using actions::LoadResourceData;
  using actions::SaveResourceData;
  db.registerAction<LoadResourceData>("LoadResourceData", TypeOptions::kTransient | TypeOptions::kWorkerSafe,
                                      [](TypeBuilder<LoadResourceData>& t) {
                                        // The registered name is "path" although the member is
                                        // sourcePath. Code that looks the field up by name has to
                                        // use "path", and renaming the member leaves that name as
                                        // it is.
                                        t.bindField<&LoadResourceData::sourcePath>("path");
                                        t.bindField<&LoadResourceData::formatExtension>("formatExtension");
                                        t.bindField<&LoadResourceData::types>("types");
                                        t.bindField<&LoadResourceData::optionalTypes>("optionalTypes");
                                        t.bindField<&LoadResourceData::forceReload>("forceReload");
                                      });
  db.registerAction<SaveResourceData>("SaveResourceData", TypeOptions::kTransient | TypeOptions::kWorkerSafe,
                                      [](TypeBuilder<SaveResourceData>& t) {
                                        // Bound as "path" here too, so loading and saving share
                                        // the names "path", "formatExtension" and "types"; the
                                        // remaining fields belong to one action each.
                                        t.bindField<&SaveResourceData::sourcePath>("path");
                                        t.bindField<&SaveResourceData::formatExtension>("formatExtension");
                                        t.bindField<&SaveResourceData::types>("types");
                                        t.bindField<&SaveResourceData::allowOverwrite>("allowOverwrite");
                                      });

  db.registerModel<ResourceState>("ResourceState", TypeOptions::kTransient, [](TypeBuilder<ResourceState>& t) {
    // kTransient is given twice, once for the type and once for this field.
    t.bindField<&ResourceState::lastAccessTime>("lastAccessTime", FieldOptions::kTransient);
  });
  db.registerModel<detail::ResourceTag>("ResourceTag", TypeOptions::kTransient,
                                        [](TypeBuilder<detail::ResourceTag>& t) {
                                          t.bindField<&detail::ResourceTag::path>(
                                              "path", FieldOptions::kIndex | FieldOptions::kTransient |
                                                          FieldOptions::kReadOnly);
                                        });
  // Registered without a binder, so no field is bound here.
  db.registerModel<detail::ResourceTombstone>("ResourceTombstone", TypeOptions::kTransient);
  // The registered name differs from the C++ type: a lookup by name needs "ProfilerData", not
  // "ProfilerFrame".
  db.registerModel<debug::ProfilerFrame>("ProfilerData", TypeOptions::kTransient);

  // Findable by id only; Nothing is already the result type of the two resource actions.
  db.registerAnonymousType<SystemContext>();
  db.registerAnonymousType<ResourceHandle>();
  db.registerAnonymousType<Nothing>();

  // Last: the converters need the types registered and the database not yet frozen.
  detail::installCoreJsonConverters(db);
}

}  // namespace fyrne::core
