#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/JsonOptions.h"
#include "fyrne/detail/PackedDocument.h"
#include "fyrne/detail/PackedWriter.h"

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
template <typename J>
bool hasDocumentHeader(const J& json);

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

// ---- writing MessagePack ------------------------------------------------------------------------

// The MessagePack encoding of what valueToJson gives for a plain document, written straight into
// `out` at nesting level `depth` (1: the document itself). Returns false, leaving `out` in no
// usable state, wherever valueToJson fails or the document would nest too deeply, and for values
// written with their type: the caller then goes through the document for the result or error.
bool valueToPacked(const Any& value, const JsonOptions& options, PackedWriter& out, std::size_t depth);
// The same for recordToJson.
bool recordToPacked(const Any& value, const JsonOptions& options, PackedWriter& out, std::size_t depth);

// ---- reading ------------------------------------------------------------------------------------
// Each reader takes either document form, nlohmann::json or PackedValue, and reads them alike.

// A value of the given type; a type of Any reads the value's own type (annotated document) or
// the type the JSON value has by itself (plain).
template <typename J>
Result<Any> valueFromJson(const J& json, const TypeInfo& type, const JsonOptions& options);
template <typename J>
Result<Any> primitiveFromJson(const J& json, const TypeInfo& type);
// Int32, Int64 or UInt64 for integers, Float64, Bool, String or BinaryBlob by the JSON kind.
template <typename J>
Result<Any> naturalFromJson(const J& json);
template <typename J>
Result<Any> recordFromJson(const J& json, const TypeInfo& type, const JsonOptions& options);
template <typename J>
Result<Array<Any>> arrayFromJson(const J& json, const TypeInfo& elementType, const JsonOptions& options);
template <typename J>
Result<Dictionary<Any>> dictionaryFromJson(const J& json, const TypeInfo& elementType, const JsonOptions& options);

// Reads the records of one document as recordFromJson does (the same values, the same errors),
// working out once per record type how each field is matched and read: the fields in name order,
// and for the core primitives, nested records and text dictionaries a reader of that kind, so
// that a document of many records of a few types reads each value straight into its field's
// form. Options are fixed for the document. One reader per document and thread.
template <typename J>
class RecordReader {
public:
  explicit RecordReader(const JsonOptions& options);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  Result<Any> read(const J& json, const TypeInfo& type);

private:
  struct Plan;

  const Plan& planOf(const TypeInfo& type);
  Result<Any> readField(const J& json, const Plan& plan, std::size_t position);

  JsonOptions m_options;
  // Few record types per document: a short list searched from the front.
  std::vector<std::pair<const TypeInfo*, std::unique_ptr<Plan>>> m_plans;
};

// A value written with its type: an annotated record, primitive or container envelope.
template <typename J>
Result<Any> annotatedFromJson(const J& json, const JsonOptions& options);
template <typename J>
Result<Array<Any>> annotatedArrayFromJson(const J& json, const JsonOptions& options);
template <typename J>
Result<Dictionary<Any>> annotatedDictionaryFromJson(const J& json, const JsonOptions& options);

// The readers exist for both document forms, the library's and the MessagePack index: they are
// instantiated once, in ValueSerializer.cpp.
#define FYRNE_VALUE_READERS(J)                                                                     \
  extern template class RecordReader<J>;                                                           \
  extern template bool hasDocumentHeader<J>(const J&);                                             \
  extern template Result<Any> valueFromJson<J>(const J&, const TypeInfo&, const JsonOptions&);     \
  extern template Result<Any> primitiveFromJson<J>(const J&, const TypeInfo&);                     \
  extern template Result<Any> naturalFromJson<J>(const J&);                                        \
  extern template Result<Any> recordFromJson<J>(const J&, const TypeInfo&, const JsonOptions&);    \
  extern template Result<Array<Any>> arrayFromJson<J>(const J&, const TypeInfo&, const JsonOptions&); \
  extern template Result<Dictionary<Any>> dictionaryFromJson<J>(const J&, const TypeInfo&,          \
                                                                const JsonOptions&);               \
  extern template Result<Any> annotatedFromJson<J>(const J&, const JsonOptions&);                 \
  extern template Result<Array<Any>> annotatedArrayFromJson<J>(const J&, const JsonOptions&);     \
  extern template Result<Dictionary<Any>> annotatedDictionaryFromJson<J>(const J&, const JsonOptions&);
FYRNE_VALUE_READERS(nlohmann::json)
FYRNE_VALUE_READERS(PackedValue)
#undef FYRNE_VALUE_READERS

}  // namespace fyrne::detail
