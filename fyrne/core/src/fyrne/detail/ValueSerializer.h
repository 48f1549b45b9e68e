#pragma once

#include <nlohmann/json.hpp>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/JsonOptions.h"

// The recursion behind fyrne::Serializer: registered values to JSON values and back, driven
// only by the types' registrations (category, flags, bound fields, the toJson and fromJson
// entries). Stateless and reentrant. JSON objects keep their members sorted by key, so every
// object written here lists its members in ascending byte order.
//
// Library exceptions (type errors of the converters, missing members) pass through; the public
// operations turn them into errors.
namespace fyrne::detail {

// The header every annotated document carries: {"fyrne": "0.2.5"}.
nlohmann::json makeDocumentHeader();
// Whether the value is an object with a text member "fyrne" (the version is not compared).
bool hasDocumentHeader(const nlohmann::json& json);

// ---- writing ------------------------------------------------------------------------------------

// Any serializable value: primitives, records and containers.
Result<nlohmann::json> valueToJson(const Any& value, const JsonOptions& options);
// A value of a primitive type (asserted); {"p": ..., "t": TypeId} when annotated.
Result<nlohmann::json> primitiveToJson(const Any& any, const JsonOptions& options);
// A record: one member per written field; with "t" and "v" when annotated.
Result<nlohmann::json> recordToJson(const Any& value, const JsonOptions& options);
// The elements in order, each under `options`.
Result<nlohmann::json> arrayToJson(const Array<Any>& array, const JsonOptions& options);
// One member per entry, each value under `options`.
Result<nlohmann::json> dictionaryToJson(const Dictionary<Any>& dictionary, const JsonOptions& options);

// ---- reading ------------------------------------------------------------------------------------

// A value of the given type; a type of Any reads the value's own type (annotated document) or
// the type the JSON value has by itself (plain).
Result<Any> valueFromJson(const nlohmann::json& json, const TypeInfo& type, const JsonOptions& options);
Result<Any> primitiveFromJson(const nlohmann::json& json, const TypeInfo& type);
// Int32, Int64 or UInt64 for integers, Float64, Bool, String or BinaryBlob by the JSON kind.
Result<Any> naturalFromJson(const nlohmann::json& json);
Result<Any> recordFromJson(const nlohmann::json& json, const TypeInfo& type, const JsonOptions& options);
Result<Array<Any>> arrayFromJson(const nlohmann::json& json, const TypeInfo& elementType,
                                 const JsonOptions& options);
Result<Dictionary<Any>> dictionaryFromJson(const nlohmann::json& json, const TypeInfo& elementType,
                                           const JsonOptions& options);

// A value written with its type: an annotated record, primitive or container envelope.
Result<Any> annotatedFromJson(const nlohmann::json& json, const JsonOptions& options);
Result<Array<Any>> annotatedArrayFromJson(const nlohmann::json& json, const JsonOptions& options);
Result<Dictionary<Any>> annotatedDictionaryFromJson(const nlohmann::json& json, const JsonOptions& options);

}  // namespace fyrne::detail
