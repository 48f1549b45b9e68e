#include "fyrne/detail/ValueSerializer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "fyrne/Assert.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Nothing.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/CoreJsonConverters.h"
#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/SortedMembers.h"

namespace fyrne::detail {
namespace {

using Json = nlohmann::json;

constexpr const char* kDocumentVersion = "0.2.5";

Json typeIdNumber(const TypeInfo& type) { return static_cast<std::uint32_t>(type.id); }

// The type named by an integer member; the invalid record for anything else, including
// numbers outside the 32-bit range (a cast would name some other type).
template <typename J>
const TypeInfo& typeFromNumber(const J& number) {
  std::optional<std::uint32_t> id;
  if (number.is_number_unsigned()) {
    const auto value = number.template get<unsigned long long>();
    if (value <= std::numeric_limits<std::uint32_t>::max()) {
      id = static_cast<std::uint32_t>(value);
    }
  } else if (number.is_number_integer()) {
    const auto value = number.template get<long long>();
    if (value >= 0 && value <= std::numeric_limits<std::uint32_t>::max()) {
      id = static_cast<std::uint32_t>(value);
    }
  }
  return id ? TypeDb::instance().getType(TypeId{*id}) : TypeInfo::invalid();
}

bool isRecord(const TypeInfo& type) { return type.isStruct() && !type.isPrimitive() && !type.isContainer(); }

bool isHidden(const FieldInfo& field) {
  return field.isTransient || (field.type != nullptr && field.type->isTransient());
}

// Positions in `type.fields` ordered by the fields' names: the registration's order, or one sorted
// into `scratch` for a record filled in by hand.
std::span<const std::uint32_t> fieldsByName(const TypeInfo& type, std::vector<std::uint32_t>& scratch) {
  if (type.fieldsByName.size() == type.fields.size()) {
    return type.fieldsByName;
  }
  scratch.resize(type.fields.size());
  for (std::uint32_t position = 0; position < scratch.size(); ++position) {
    scratch[position] = position;
  }
  std::stable_sort(scratch.begin(), scratch.end(), [&type](std::uint32_t left, std::uint32_t right) {
    return type.fields[left]->name < type.fields[right]->name;
  });
  return scratch;
}

// The generic containers hold Any elements; their specializations hold one declared type.
const TypeInfo& elementType(const TypeInfo& container) {
  return container.containedType != nullptr ? *container.containedType : typeRecord<Any>();
}

// The first of the native forms the value converts to decides its JSON form; texts come first,
// so a type that also converts to a number is still written as its text.
std::optional<Json> convertedToJson(const Any& any) {
  if (auto text = any.tryConvert<std::string>()) {
    return Json(std::move(*text));
  }
  if (auto number = any.tryConvert<double>()) {
    return Json(*number);
  }
  if (auto number = any.tryConvert<float>()) {
    return Json(static_cast<double>(*number));
  }
  if (auto number = any.tryConvert<unsigned long long>()) {
    return Json(*number);
  }
  if (auto number = any.tryConvert<unsigned int>()) {
    return Json(*number);
  }
  if (auto number = any.tryConvert<long long>()) {
    return Json(*number);
  }
  if (auto number = any.tryConvert<int>()) {
    return Json(*number);
  }
  if (auto flag = any.tryConvert<bool>()) {
    return Json(*flag);
  }
  if (auto bytes = any.tryConvert<std::vector<std::uint8_t>>()) {
    return Json(std::move(*bytes));
  }
  return std::nullopt;
}

// An integer through the first integer conversion the type has whose range holds it; never
// wrapped into a narrower or unsigned type.
template <typename I>
bool integerAs(Any& value, std::optional<I> number, const TypeInfo& type) {
  return number.has_value() && value.convertFrom<I>(*number, type);
}

template <typename I, typename N>
std::optional<I> inRange(N number) {
  return std::in_range<I>(number) ? std::optional<I>(static_cast<I>(number)) : std::nullopt;
}

template <typename N>
bool integerAs(Any& value, N number, const TypeInfo& type) {
  return integerAs(value, inRange<unsigned long long>(number), type) ||
         integerAs(value, inRange<unsigned int>(number), type) || integerAs(value, inRange<long long>(number), type) ||
         integerAs(value, inRange<int>(number), type);
}

template <typename J>
bool integerInto(Any& value, const J& json, const TypeInfo& type) {
  if (json.is_number_unsigned()) {
    return integerAs(value, json.template get<unsigned long long>(), type);
  }
  return integerAs(value, json.template get<long long>(), type);
}

// Byte data as it is written: an array of numbers from 0 to 255. Anything else gives nothing.
template <typename J>
std::optional<std::vector<std::uint8_t>> bytesFromArray(const J& array) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  for (const auto& element : array) {
    if (!element.is_number_integer()) {
      return std::nullopt;
    }
    const bool negative = !element.is_number_unsigned() && element.template get<long long>() < 0;
    if (negative || element.template get<unsigned long long>() > 0xFF) {
      return std::nullopt;
    }
    bytes.push_back(element.template get<std::uint8_t>());
  }
  return bytes;
}

// A generic container read from an envelope, turned into the specialization the envelope
// names in "t" when it names one.
template <typename Generic, typename J>
Result<Any> fromEnvelope(Generic&& generic, const J& envelope, const char* member) {
  auto typeMember = envelope.find("t");
  if (typeMember == envelope.end()) {
    return Any(std::forward<Generic>(generic));
  }
  const TypeInfo& type = typeFromNumber(*typeMember);
  if (!type.isSerializable() || !type.isContainer()) {
    return "Type is not serializable";
  }
  Any value;
  if (!value.convertFrom<std::remove_cvref_t<Generic>>(generic, type)) {
    return Error("Failed to unserialize {} from {}", type.fullName, envelope.at(member).type_name());
  }
  return value;
}

// The library's document of a value, for the types' own converters.
const Json& libraryJson(const Json& json) { return json; }
Json libraryJson(const PackedValue& value) { return value.toJson(); }

std::string_view textOf(const Json& json) { return json.get_ref<const std::string&>(); }
std::string_view textOf(const PackedValue& value) { return value.text(); }

}  // namespace

Json makeDocumentHeader() {
  Json header = Json::object();
  header["fyrne"] = kDocumentVersion;
  return header;
}

template <typename J>
bool hasDocumentHeader(const J& json) {
  if (!json.is_object()) {
    return false;
  }
  auto header = json.find("fyrne");
  return header != json.end() && header->is_string();
}

// ---- writing --------------------------------------------------------------------------------------

Result<Json> valueToJson(const Any& value, const JsonOptions& options) {
  const NestingLevel level;
  if (level.tooDeep()) {
    return nestingError();
  }
  const TypeInfo& type = value.type();
  if (!type.isSerializable()) {
    return "Type is not serializable";
  }
  if (type.isPrimitive()) {
    return primitiveToJson(value, options);
  }
  if (isRecord(type)) {
    return recordToJson(value, options);
  }
  if (type.isContainer() && (type.isArray() || type.isDictionary())) {
    // Inside an envelope every element carries its type; in a plain container only elements
    // declared as Any do, and only in an annotated document.
    const bool anyElements = elementType(type).isAny();
    JsonOptions elementOptions = options;
    elementOptions.annotated = options.annotated || (options.annotatedDocument && anyElements);
    // A held generic container is written in place: a converted copy at every level would make
    // deep nesting quadratic.
    std::optional<Result<Json>> written;
    if (type.isArray()) {
      if (const auto* held = value.tryGet<Array<Any>>()) {
        written = arrayToJson(*held, elementOptions);
      } else if (std::optional<Array<Any>> array = value.tryConvert<Array<Any>>()) {
        written = arrayToJson(*array, elementOptions);
      }
    } else if (const auto* held = value.tryGet<Dictionary<Any>>()) {
      written = dictionaryToJson(*held, elementOptions);
    } else if (std::optional<Dictionary<Any>> dictionary = value.tryConvert<Dictionary<Any>>()) {
      written = dictionaryToJson(*dictionary, elementOptions);
    }
    if (written) {
      if (!*written || !options.annotated) {
        return std::move(*written);
      }
      // A value declared as Any: the envelope tells arrays from dictionaries, and "t" names a
      // specialization, which would otherwise come back as the generic container.
      Json envelope = makeDocumentHeader();
      envelope[type.isArray() ? "arr" : "dict"] = std::move(written->value());
      if (!anyElements) {
        envelope["t"] = typeIdNumber(type);
      }
      return envelope;
    }
  }
  return Error("Failed to serialize type {}", type.fullName);
}

Result<Json> primitiveToJson(const Any& any, const JsonOptions& options) {
  FYRNE_ASSERT(any.type().isPrimitive());
  const TypeInfo& type = any.type();
  std::optional<Json> written;
  if (type.functions != nullptr && type.functions->toJson != nullptr) {
    Json out;
    type.functions->toJson(any, out);
    written = std::move(out);
  } else if (type.isEnum()) {
    if (options.enumNames) {
      if (auto name = any.tryConvert<std::string>()) {
        written = Json(std::move(*name));
      }
    } else if (auto number = any.tryConvert<unsigned int>()) {
      written = Json(*number);
    }
  } else {
    written = convertedToJson(any);
  }
  if (!written) {
    return Error("Unsupported primitive field type: {}", type.fullName);
  }
  if (!options.annotated) {
    return std::move(*written);
  }
  Json annotated = Json::object();
  annotated["p"] = std::move(*written);
  annotated["t"] = typeIdNumber(type);
  return annotated;
}

Result<Json> recordToJson(const Any& value, const JsonOptions& options) {
  const TypeInfo& type = value.type();
  if (!type.isValid()) {
    return "Unknown type";
  }
  if (!type.isStruct()) {
    return "Type mismatch, expected structural type";
  }
  if (type.functions != nullptr && type.functions->toJson != nullptr) {
    Json custom;
    type.functions->toJson(value, custom);
    if (!custom.is_object()) {
      return "Struct toJson did not produce object";
    }
    if (options.annotated) {
      custom["t"] = typeIdNumber(type);
      custom["v"] = type.generation;
    }
    return custom;
  }

  Json result = Json::object();
  if (options.annotated) {
    result["t"] = typeIdNumber(type);
    result["v"] = type.generation;
  }
  for (const FieldInfo* fieldInfo : type.fields) {
    if (isHidden(*fieldInfo) && !options.includeHidden) {
      continue;
    }
    const FieldFunctions* functions = fieldInfo->functions;
    if (functions == nullptr || functions->getter == nullptr) {
      continue;
    }
    const bool anyField = fieldInfo->type != nullptr && fieldInfo->type->isAny();
    if ((fieldInfo->isOptional || anyField) && functions->hasValue != nullptr && !functions->hasValue(value)) {
      continue;
    }
    JsonOptions fieldOptions;
    fieldOptions.annotated = anyField && options.annotatedDocument;
    fieldOptions.annotatedDocument = options.annotatedDocument;
    fieldOptions.enumNames = options.enumNames;
    fieldOptions.includeHidden = options.includeHidden;
    Result<Json> written = valueToJson(functions->getter(value), fieldOptions);
    if (!written) {
      if (written.error().message() == nestingError().message()) {
        return written.error();  // named once, not once per level
      }
      return Error("Failed to serialize field {}: {}", fieldInfo->fullName, written.error().message());
    }
    result[std::string(fieldInfo->name)] = std::move(*written);
  }
  return result;
}

Result<Json> arrayToJson(const Array<Any>& array, const JsonOptions& options) {
  Json result = Json::array();
  for (const Any& element : array) {
    Result<Json> written = valueToJson(element, options);
    if (!written) {
      return written.error();
    }
    result.push_back(std::move(*written));
  }
  return result;
}

Result<Json> dictionaryToJson(const Dictionary<Any>& dictionary, const JsonOptions& options) {
  Json result = Json::object();
  for (const auto& entry : dictionary) {
    Result<Json> written = valueToJson(entry.value, options);
    if (!written) {
      return written.error();
    }
    result[entry.key] = std::move(*written);
  }
  return result;
}

// ---- writing MessagePack ----------------------------------------------------------------------------

namespace {

bool primitiveToPacked(const Any& any, const JsonOptions& options, PackedWriter& out, std::size_t depth) {
  const TypeInfo& type = any.type();
  if (options.annotated) {
    return false;
  }
  if (type.functions != nullptr && type.functions->toJson != nullptr) {
    Json written;
    type.functions->toJson(any, written);
    return out.json(written, depth);
  }
  if (type.isEnum()) {
    if (options.enumNames) {
      std::optional<std::string> name = any.tryConvert<std::string>();
      if (name) {
        out.text(*name);
      }
      return name.has_value();
    }
    const std::optional<unsigned int> number = any.tryConvert<unsigned int>();
    if (number) {
      out.unsignedInteger(*number);
    }
    return number.has_value();
  }
  const std::optional<Json> written = convertedToJson(any);
  return written.has_value() && out.json(*written, depth);
}

bool arrayToPacked(const Array<Any>& array, const JsonOptions& options, PackedWriter& out, std::size_t depth) {
  out.arrayHeader(array.size());
  for (const Any& element : array) {
    if (!valueToPacked(element, options, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

// Dictionary entries are sorted by key as JSON object members are.
bool dictionaryToPacked(const Dictionary<Any>& dictionary, const JsonOptions& options, PackedWriter& out,
                        std::size_t depth) {
  out.mapHeader(dictionary.size());
  for (const auto& entry : dictionary) {
    out.text(entry.key);
    if (!valueToPacked(entry.value, options, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool valueToPacked(const Any& value, const JsonOptions& options, PackedWriter& out, std::size_t depth) {
  const NestingLevel level;
  const TypeInfo& type = value.type();
  if (level.tooDeep() || options.annotated || !type.isSerializable()) {
    return false;
  }
  if (type.isPrimitive()) {
    return primitiveToPacked(value, options, out, depth);
  }
  if (isRecord(type)) {
    return recordToPacked(value, options, out, depth);
  }
  if (!type.isContainer() || depth > kMaxJsonNesting) {
    return false;
  }
  JsonOptions elementOptions = options;
  elementOptions.annotated = options.annotatedDocument && elementType(type).isAny();
  if (type.isArray()) {
    if (const auto* held = value.tryGet<Array<Any>>()) {
      return arrayToPacked(*held, elementOptions, out, depth);
    }
    const std::optional<Array<Any>> array = value.tryConvert<Array<Any>>();
    return array.has_value() && arrayToPacked(*array, elementOptions, out, depth);
  }
  if (type.isDictionary()) {
    if (const auto* held = value.tryGet<Dictionary<Any>>()) {
      return dictionaryToPacked(*held, elementOptions, out, depth);
    }
    const std::optional<Dictionary<Any>> dictionary = value.tryConvert<Dictionary<Any>>();
    return dictionary.has_value() && dictionaryToPacked(*dictionary, elementOptions, out, depth);
  }
  return false;
}

bool recordToPacked(const Any& value, const JsonOptions& options, PackedWriter& out, std::size_t depth) {
  const TypeInfo& type = value.type();
  if (!type.isValid() || !type.isStruct() || options.annotated) {
    return false;
  }
  if (type.functions != nullptr && type.functions->toJson != nullptr) {
    Json custom;
    type.functions->toJson(value, custom);
    return custom.is_object() && out.json(custom, depth);
  }
  if (depth > kMaxJsonNesting) {
    return false;
  }
  // The fields recordToJson writes, in the order of their names, as the object keeps them.
  std::vector<std::uint32_t> scratch;
  boost::container::small_vector<const FieldInfo*, 32> fields;
  for (std::uint32_t position : fieldsByName(type, scratch)) {
    const FieldInfo* fieldInfo = type.fields[position];
    const FieldFunctions* functions = fieldInfo->functions;
    if ((isHidden(*fieldInfo) && !options.includeHidden) || functions == nullptr || functions->getter == nullptr) {
      continue;
    }
    const bool anyField = fieldInfo->type != nullptr && fieldInfo->type->isAny();
    if ((fieldInfo->isOptional || anyField) && functions->hasValue != nullptr && !functions->hasValue(value)) {
      continue;
    }
    fields.push_back(fieldInfo);
  }
  if (std::adjacent_find(fields.begin(), fields.end(), [](const FieldInfo* left, const FieldInfo* right) {
        return left->name == right->name;
      }) != fields.end()) {
    return false;  // one member for two fields: left to the document
  }
  out.mapHeader(fields.size());
  for (const FieldInfo* fieldInfo : fields) {
    JsonOptions fieldOptions;
    fieldOptions.annotated = fieldInfo->type != nullptr && fieldInfo->type->isAny() && options.annotatedDocument;
    fieldOptions.annotatedDocument = options.annotatedDocument;
    fieldOptions.enumNames = options.enumNames;
    fieldOptions.includeHidden = options.includeHidden;
    out.text(fieldInfo->name);
    if (!valueToPacked(fieldInfo->functions->getter(value), fieldOptions, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

// ---- reading --------------------------------------------------------------------------------------

template <typename J>
Result<Any> valueFromJson(const J& json, const TypeInfo& type, const JsonOptions& options) {
  if (!type.isValid()) {
    return "Failed to unserialize, type is invalid";
  }
  if (type.isContainer()) {
    if (type.functions == nullptr || type.functions->factory == nullptr) {
      return "Factory not found";
    }
    if (!json.is_array() && !json.is_object()) {
      return "Invalid data, expected container";
    }
    // An array and a dictionary never convert into each other: a document of the other form is
    // refused as it is, before its elements are read as the container's element type (whose
    // error would not name the mismatch).
    if (json.is_array() != type.isArray()) {
      return Error("Failed to unserialize {} from {}", type.fullName, json.type_name());
    }
    Any value = type.functions->factory();
    bool converted = false;
    if (json.is_array()) {
      Result<Array<Any>> array = arrayFromJson(json, elementType(type), options);
      if (!array) {
        return array.error();
      }
      converted = value.convertFrom<Array<Any>>(*array, type);
    } else {
      Result<Dictionary<Any>> dictionary = dictionaryFromJson(json, elementType(type), options);
      if (!dictionary) {
        return dictionary.error();
      }
      converted = value.convertFrom<Dictionary<Any>>(*dictionary, type);
    }
    if (!converted) {
      return Error("Failed to unserialize {} from {}", type.fullName, json.type_name());
    }
    return value;
  }
  if (type.isAny()) {
    if (options.annotatedDocument) {
      return annotatedFromJson(json, options);
    }
    if (json.is_array()) {
      Result<Array<Any>> array = arrayFromJson(json, type, options);
      if (!array) {
        return array.error();
      }
      return Any(std::move(*array));
    }
    if (json.is_object()) {
      Result<Dictionary<Any>> dictionary = dictionaryFromJson(json, type, options);
      if (!dictionary) {
        return dictionary.error();
      }
      return Any(std::move(*dictionary));
    }
    return naturalFromJson(json);
  }
  if (type.isPrimitive()) {
    return primitiveFromJson(json, type);
  }
  if (type.isStruct()) {
    return recordFromJson(json, type, options);
  }
  return Error("Failed to unserialize {} from {}", type.fullName, json.type_name());
}

template <typename J>
Result<Any> primitiveFromJson(const J& json, const TypeInfo& type) {
  if (!type.isPrimitive()) {
    return "Type mismatch, expected primitive";
  }
  FYRNE_ASSERT(type.functions->factory != nullptr, "Type {} does not have a factory", type.fullName);
  Any value = type.functions->factory();
  if (type.functions->fromJson != nullptr) {
    if constexpr (std::is_same_v<J, PackedValue>) {
      // The core types read indexed values directly, without a library value for each.
      if (const PackedReader reader = corePackedReader(type)) {
        reader(json, value);
      } else {
        type.functions->fromJson(libraryJson(json), value);
      }
    } else {
      type.functions->fromJson(json, value);
    }
    if (value.empty()) {
      return "fromJson failed";
    }
    return value;
  }

  bool converted = false;
  switch (json.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      converted = integerInto(value, json, type);
      break;
    case nlohmann::json::value_t::number_float:
      converted = value.convertFrom<double>(json.template get<double>(), type) ||
                  value.convertFrom<float>(json.template get<float>(), type);
      break;
    case nlohmann::json::value_t::boolean:
      converted = value.convertFrom<bool>(json.template get<bool>(), type);
      break;
    case nlohmann::json::value_t::string:
      converted = value.fromString(textOf(json), type);
      break;
    case nlohmann::json::value_t::binary: {
      // All bytes; a single byte may also stand for an 8-bit number. Never more than the
      // value holds: an empty binary value is an empty byte sequence.
      const std::vector<std::uint8_t>& bytes = json.get_binary();
      converted = value.convertFrom<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(bytes), type) ||
                  (bytes.size() == 1 && value.convertFrom<std::uint8_t>(bytes.front(), type));
      break;
    }
    case nlohmann::json::value_t::array:
      // Byte data is written as an array of numbers; read it back as such.
      if (std::optional<std::vector<std::uint8_t>> bytes = bytesFromArray(json)) {
        converted = value.convertFrom<std::vector<std::uint8_t>>(*bytes, type);
      }
      break;
    default:
      break;
  }
  if (!converted) {
    return Error("Unsupported primitive type: {}", type.fullName);
  }
  return value;
}

template <typename J>
Result<Any> naturalFromJson(const J& json) {
  if (json.is_number_unsigned() && json.template get<unsigned long long>() > std::numeric_limits<long long>::max()) {
    // Beyond the signed range only UInt64 holds the value; read as signed it would turn negative.
    return Any(json.template get<unsigned long long>());
  }
  if (json.is_number_integer()) {
    const auto number = json.template get<long long>();
    if (number >= std::numeric_limits<int>::min() && number < std::numeric_limits<int>::max()) {
      return Any(static_cast<int>(number));
    }
    return Any(number);
  }
  if (json.is_number_float()) {
    return Any(json.template get<double>());
  }
  if (json.is_boolean()) {
    return Any(json.template get<bool>());
  }
  if (json.is_string()) {
    return Any(json.template get<std::string>());
  }
  if (json.is_binary()) {
    const std::vector<std::uint8_t>& bytes = json.get_binary();
    return Any(BinaryBlob(bytes.begin(), bytes.end()));
  }
  return Error("Unsupported primitive type: {}", json.type_name());
}

namespace {

// Sets the value `read` gives on the owner's field; a value that does not read names the field in
// its error. The value goes to the setter where it was read, without being moved on.
template <typename Read>
Result<Nothing> setReadField(const FieldInfo& field, Any& owner, Read&& reader) {
  Result<Any> read = [&]() -> Result<Any> {
    try {
      return reader();
    } catch (const Json::exception& exception) {
      return Error(std::string(exception.what()));
    }
  }();
  if (!read) {
    return Error("Failed to unserialize field {}: {}", field.fullName, read.error().message());
  }
  if (!field.functions->setter(owner, *read)) {
    return "Setter failed";
  }
  return Nothing{};
}

// Reads a field's value and sets it on the owner, as setReadField does.
template <typename J>
Result<Nothing> fieldFromJson(const J& json, const FieldInfo& field, const JsonOptions& options, Any& owner) {
  return setReadField(field, owner, [&] { return valueFromJson(json, *field.type, options); });
}

// What a record read gives for its type before any member is read: an error, or nothing for a
// type not read (marked not serialized); no outcome where the record is to be read.
std::optional<Result<Any>> recordTypeOutcome(const TypeInfo& type, const JsonOptions& options) {
  if (!type.isValid()) {
    return Result<Any>("Unknown type");
  }
  if (!type.isStruct()) {
    return Result<Any>("Type mismatch, expected structural type");
  }
  if (type.isTransient() && !options.includeHidden) {
    return Result<Any>(Any{});
  }
  if (type.isAnonymous()) {
    return Result<Any>("Type is not serializable");
  }
  if (type.functions == nullptr || type.functions->factory == nullptr) {
    return Result<Any>("Factory not found");
  }
  return std::nullopt;
}

// Each field's member (or end) by the field's position, found in one walk: object members ascend
// by key, and `byName` lists the fields' positions in the order of their names.
template <typename J, typename Members>
void findMembers(const J& json, const TypeInfo& type, std::span<const std::uint32_t> byName, Members& members) {
  using Member = decltype(json.end());
  const Member end = json.end();
  members.assign(type.fields.size(), end);
  Member member = json.begin();
  // The last member found and its field's name: two fields of one name share their member.
  Member found = end;
  std::string_view foundName;
  for (std::uint32_t position : byName) {
    const std::string_view name = type.fields[position]->name;
    if (found != end && name == foundName) {
      members[position] = found;
      continue;
    }
    // A document as written holds a member for nearly every field: the key in hand is usually
    // the field's, which one comparison shows.
    for (; member != end; ++member) {
      const int order = std::string_view(member.key()).compare(name);
      if (order == 0) {
        members[position] = found = member;
        foundName = name;
        ++member;
        break;
      }
      if (order > 0) {
        break;
      }
    }
  }
}

}  // namespace

template <typename J>
Result<Any> recordFromJson(const J& json, const TypeInfo& type, const JsonOptions& options) {
  if (std::optional<Result<Any>> outcome = recordTypeOutcome(type, options)) {
    return std::move(*outcome);
  }
  Any value = type.functions->factory();
  if (value.empty()) {
    return "Factory failed";
  }
  if (type.functions->fromJson != nullptr) {
    type.functions->fromJson(libraryJson(json), value);
    if (value.empty()) {
      return "fromJson failed";
    }
    return value;
  }
  // Only an object holds a record's fields; anything else would read as a record of defaults.
  if (!json.is_object()) {
    return "Invalid data, expected object";
  }

  // An indexed document keeps an object's keys in ascending order: one walk over the members
  // beside the fields in name order finds every field's member.
  using Member = decltype(json.end());
  boost::container::small_vector<Member, 32> members;
  if constexpr (std::is_same_v<J, PackedValue>) {
    std::vector<std::uint32_t> scratch;
    findMembers(json, type, fieldsByName(type, scratch), members);
  }
  const Member last = json.end();
  for (std::size_t position = 0; position < type.fields.size(); ++position) {
    const FieldInfo* fieldInfo = type.fields[position];
    if (isHidden(*fieldInfo) && !options.includeHidden) {
      continue;
    }
    if (fieldInfo->functions == nullptr || fieldInfo->functions->setter == nullptr) {
      continue;
    }
    Member member = members.empty() ? json.find(fieldInfo->name) : members[position];
    if (member != last && member->is_null() && fieldInfo->isOptional) {
      // Servers write an absent optional member as null.
      Any absent;
      if (!fieldInfo->functions->setter(value, absent)) {
        return "Setter failed";
      }
    } else if (member != last) {
      FYRNE_ASSERT(fieldInfo->type != nullptr);
      if (Result<Nothing> read = fieldFromJson(*member, *fieldInfo, options, value); !read) {
        return read.error();
      }
    } else if (!fieldInfo->isOptional && !(fieldInfo->type != nullptr && fieldInfo->type->isAny()) &&
               !options.ignoreMissing) {
      return Error("Non-optional field \"{}\" is missing", fieldInfo->fullName);
    }
  }
  return value;
}

// The element walks shared by the typed and the annotated readers: readElement reads one element.
template <typename J, typename ReadElement>
Result<Array<Any>> readArray(const J& json, ReadElement&& readElement) {
  if (!json.is_array()) {
    return "Invalid data, expected array";
  }
  Array<Any> result;
  result.reserve(json.size());
  for (const auto& element : json) {
    Result<Any> read = readElement(element);
    if (!read) {
      return read.error();
    }
    result.push_back(std::move(*read));
  }
  return result;
}

template <typename J, typename ReadElement>
Result<Dictionary<Any>> readDictionary(const J& json, ReadElement&& readElement) {
  if (!json.is_object()) {
    return "Invalid data, expected object";
  }
  Dictionary<Any> result;
  result.reserve(json.size());
  for (const auto& [key, element] : json.items()) {
    Result<Any> read = readElement(element);
    if (!read) {
      return read.error();
    }
    if (!read->type().isSerializable()) {
      return "Error in serialized dictionary";
    }
    result[key] = std::move(*read);
  }
  return result;
}

template <typename J>
Result<Array<Any>> arrayFromJson(const J& json, const TypeInfo& elementType, const JsonOptions& options) {
  return readArray(json, [&](const auto& element) { return valueFromJson(element, elementType, options); });
}

template <typename J>
Result<Dictionary<Any>> dictionaryFromJson(const J& json, const TypeInfo& elementType,
                                           const JsonOptions& options) {
  return readDictionary(json, [&](const auto& element) { return valueFromJson(element, elementType, options); });
}

template <typename J>
Result<Any> annotatedFromJson(const J& json, const JsonOptions& options) {
  if (json.is_object()) {
    auto typeMember = json.find("t");
    auto identity = json.find("v");
    const bool hasTypeId = typeMember != json.end() && typeMember->is_number_integer();
    if (hasTypeId && identity != json.end() && identity->is_number_integer()) {
      const TypeInfo& type = typeFromNumber(*typeMember);
      if (!type.isSerializable()) {
        return "Type is not serializable";
      }
      return recordFromJson(json, type, options);
    }
    // Envelopes come before primitives: the envelope of a specialized container has a "t" too.
    if (hasDocumentHeader(json)) {
      if (auto array = json.find("arr"); array != json.end() && array->is_array()) {
        Result<Array<Any>> read = annotatedArrayFromJson(*array, options);
        if (!read) {
          return read.error();
        }
        return fromEnvelope(std::move(*read), json, "arr");
      }
      if (auto dictionary = json.find("dict"); dictionary != json.end() && dictionary->is_object()) {
        Result<Dictionary<Any>> read = annotatedDictionaryFromJson(*dictionary, options);
        if (!read) {
          return read.error();
        }
        return fromEnvelope(std::move(*read), json, "dict");
      }
    }
    if (hasTypeId) {
      const TypeInfo& type = typeFromNumber(*typeMember);
      if (!type.isSerializable()) {
        return "Type is not serializable";
      }
      return primitiveFromJson(json.at("p"), type);
    }
  }
  return "Unknown type";
}

template <typename J>
Result<Array<Any>> annotatedArrayFromJson(const J& json, const JsonOptions& options) {
  return readArray(json, [&](const auto& element) { return annotatedFromJson(element, options); });
}

template <typename J>
Result<Dictionary<Any>> annotatedDictionaryFromJson(const J& json, const JsonOptions& options) {
  return readDictionary(json, [&](const auto& element) { return annotatedFromJson(element, options); });
}

// ---- reading records of one document ---------------------------------------------------------------

template <typename J>
struct RecordReader<J>::Plan {
  // How a field's member is read; kSkip for fields recordFromJson leaves alone, kGeneric for
  // everything valueFromJson reads without a shortcut here.
  enum class Kind : std::uint8_t { kSkip, kMade, kRead, kRecord, kTextDictionary, kGeneric };
  // A primitive's own reader of this document form: the core reader, or the type's fromJson entry
  // for the library's document.
  using Reader = void (*)(const J& in, Any& target);
  struct Field {
    const FieldInfo* info = nullptr;
    Kind kind = Kind::kSkip;
    CoreMaker<J> made = nullptr;
    Reader reader = nullptr;
    // For a core primitive held in a data member (or an optional one): read into the member in
    // place, without a value for the setter.
    CoreStorer<J> stored = nullptr;
  };
  std::vector<Field> fields;  // in binding order
  // The names of the fields that are read (kind not kSkip), ordered by name, with their
  // positions in `fields`.
  std::vector<SoughtKey> byName;
};

template <typename J>
RecordReader<J>::RecordReader(const JsonOptions& options) : m_options(options) {}

template <typename J>
RecordReader<J>::~RecordReader() = default;

template <typename J>
const typename RecordReader<J>::Plan& RecordReader<J>::planOf(const TypeInfo& type) {
  for (const auto& [known, plan] : m_plans) {
    if (known == &type) {
      return *plan;
    }
  }
  using Kind = typename Plan::Kind;
  auto plan = std::make_unique<Plan>();
  plan->fields.reserve(type.fields.size());
  const TypeInfo& text = typeRecord<std::string>();
  const TypeInfo& textDictionary = typeRecord<Dictionary<std::string>>();
  for (const FieldInfo* info : type.fields) {
    typename Plan::Field& field = plan->fields.emplace_back();
    field.info = info;
    if ((isHidden(*info) && !m_options.includeHidden) || info->functions == nullptr ||
        info->functions->setter == nullptr) {
      continue;
    }
    field.kind = Kind::kGeneric;
    // The branches valueFromJson takes for the field's type, in its order.
    const TypeInfo* valueType = info->type;
    if (valueType == nullptr || !valueType->isValid()) {
      continue;
    }
    if (valueType->isContainer()) {
      if (valueType == &textDictionary && valueType->containedType == &text && valueType->functions != nullptr &&
          valueType->functions->factory != nullptr && coreMaker<J>(text) != nullptr) {
        field.kind = Kind::kTextDictionary;
      }
    } else if (valueType->isAny()) {
    } else if (valueType->isPrimitive()) {
      const TypeFunctions* functions = valueType->functions;
      if (const CoreMaker<J> made = coreMaker<J>(*valueType)) {
        field.kind = Kind::kMade;
        field.made = made;
      } else if (functions != nullptr && functions->factory != nullptr && functions->fromJson != nullptr) {
        if constexpr (std::is_same_v<J, PackedValue>) {
          field.reader = corePackedReader(*valueType);
        } else {
          field.reader = functions->fromJson;
        }
        field.kind = field.reader != nullptr ? Kind::kRead : Kind::kGeneric;
      }
      const FieldFunctions& access = *info->functions;
      if (field.kind != Kind::kGeneric && (info->isOptional ? access.engage : access.member) != nullptr) {
        field.stored = coreStorer<J>(*valueType);
      }
    } else if (valueType->isStruct()) {
      field.kind = Kind::kRecord;
    }
  }
  std::vector<std::uint32_t> scratch;
  for (std::uint32_t position : fieldsByName(type, scratch)) {
    if (plan->fields[position].kind != Kind::kSkip) {
      const std::string_view name = type.fields[position]->name;
      plan->byName.push_back({position, name, !plan->byName.empty() && plan->byName.back().key == name});
    }
  }
  m_plans.emplace_back(&type, std::move(plan));
  return *m_plans.back().second;
}

// The value of a present member, as valueFromJson reads it for the field's type.
template <typename J>
Result<Any> RecordReader<J>::readField(const J& json, const Plan& plan, std::size_t position) {
  using Kind = typename Plan::Kind;
  const typename Plan::Field& field = plan.fields[position];
  switch (field.kind) {
    case Kind::kMade:
      return field.made(json, *field.info->type);
    case Kind::kRead: {
      // primitiveFromJson's reading by the type's reader, without looking the reader up.
      Any value = field.info->type->functions->factory();
      field.reader(json, value);
      if (value.empty()) {
        return "fromJson failed";
      }
      return value;
    }
    case Kind::kRecord:
      return read(json, *field.info->type);
    case Kind::kTextDictionary:
      // Entries come in ascending key order, one per key, in both document forms.
      if (json.is_object()) {
        Dictionary<std::string> dictionary;
        dictionary.reserve(json.size());
        for (const auto& [key, element] : json.items()) {
          dictionary[key] = std::string(coreText(element));
        }
        return Any(std::move(dictionary));
      }
      break;
    default:
      break;
  }
  return valueFromJson(json, *field.info->type, m_options);
}

template <typename J>
Result<Any> RecordReader<J>::read(const J& json, const TypeInfo& type) {
  if (std::optional<Result<Any>> outcome = recordTypeOutcome(type, m_options)) {
    return std::move(*outcome);
  }
  if (type.functions->fromJson != nullptr || !json.is_object()) {
    return recordFromJson(json, type, m_options);
  }
  Any value = type.functions->factory();
  if (value.empty()) {
    return "Factory failed";
  }
  const Plan& plan = planOf(type);

  // Object members ascend by key in both document forms (the library's objects are sorted maps).
  using Member = decltype(json.end());
  const Member end = json.end();
  boost::container::small_vector<Member, 32> members(plan.fields.size(), end);
  findSortedMembers(json, std::span<const SoughtKey>(plan.byName), members);

  for (std::size_t position = 0; position < plan.fields.size(); ++position) {
    const typename Plan::Field& field = plan.fields[position];
    if (field.kind == Plan::Kind::kSkip) {
      continue;
    }
    const FieldInfo& fieldInfo = *field.info;
    const Member at = members[position];
    if (at != end && at->is_null() && fieldInfo.isOptional) {
      Any absent;
      if (!fieldInfo.functions->setter(value, absent)) {
        return "Setter failed";
      }
    } else if (at != end) {
      FYRNE_ASSERT(fieldInfo.type != nullptr);
      if (field.stored != nullptr) {
        // A core primitive read straight into the data member (an optional one engaged first), as
        // setReadField would set it: the same value, constraint and error. A form the storer does
        // not read (it returns false) is left to setReadField.
        const FieldFunctions& functions = *fieldInfo.functions;
        void* target = fieldInfo.isOptional ? functions.engage(value) : functions.member(value);
        FYRNE_ASSERT(target != nullptr);
        bool stored = false;
        try {
          stored = field.stored(*at, *fieldInfo.type, target);
        } catch (const Json::exception& exception) {
          return Error("Failed to unserialize field {}: {}", fieldInfo.fullName, exception.what());
        }
        if (stored) {
          if (functions.constraint != nullptr) {
            functions.constraint(value);
          }
          continue;
        }
      }
      const Result<Nothing> set = setReadField(fieldInfo, value, [&] { return readField(*at, plan, position); });
      if (!set) {
        return set.error();
      }
    } else if (!fieldInfo.isOptional && !(fieldInfo.type != nullptr && fieldInfo.type->isAny()) &&
               !m_options.ignoreMissing) {
      return Error("Non-optional field \"{}\" is missing", fieldInfo.fullName);
    }
  }
  return value;
}

template class RecordReader<Json>;
template class RecordReader<PackedValue>;

// The readers for both document forms: the library's and the MessagePack index.
template bool hasDocumentHeader<Json>(const Json&);
template Result<Any> valueFromJson<Json>(const Json&, const TypeInfo&, const JsonOptions&);
template Result<Any> primitiveFromJson<Json>(const Json&, const TypeInfo&);
template Result<Any> naturalFromJson<Json>(const Json&);
template Result<Any> recordFromJson<Json>(const Json&, const TypeInfo&, const JsonOptions&);
template Result<Array<Any>> arrayFromJson<Json>(const Json&, const TypeInfo&, const JsonOptions&);
template Result<Dictionary<Any>> dictionaryFromJson<Json>(const Json&, const TypeInfo&, const JsonOptions&);
template Result<Any> annotatedFromJson<Json>(const Json&, const JsonOptions&);
template Result<Array<Any>> annotatedArrayFromJson<Json>(const Json&, const JsonOptions&);
template Result<Dictionary<Any>> annotatedDictionaryFromJson<Json>(const Json&, const JsonOptions&);
template bool hasDocumentHeader<PackedValue>(const PackedValue&);
template Result<Any> valueFromJson<PackedValue>(const PackedValue&, const TypeInfo&, const JsonOptions&);
template Result<Any> primitiveFromJson<PackedValue>(const PackedValue&, const TypeInfo&);
template Result<Any> naturalFromJson<PackedValue>(const PackedValue&);
template Result<Any> recordFromJson<PackedValue>(const PackedValue&, const TypeInfo&, const JsonOptions&);
template Result<Array<Any>> arrayFromJson<PackedValue>(const PackedValue&, const TypeInfo&, const JsonOptions&);
template Result<Dictionary<Any>> dictionaryFromJson<PackedValue>(const PackedValue&, const TypeInfo&, const JsonOptions&);
template Result<Any> annotatedFromJson<PackedValue>(const PackedValue&, const JsonOptions&);
template Result<Array<Any>> annotatedArrayFromJson<PackedValue>(const PackedValue&, const JsonOptions&);
template Result<Dictionary<Any>> annotatedDictionaryFromJson<PackedValue>(const PackedValue&, const JsonOptions&);

}  // namespace fyrne::detail
