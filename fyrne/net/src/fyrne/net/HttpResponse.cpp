#include "fyrne/net/HttpResponse.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <string_view>

#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/JsonOptions.h"
#include "fyrne/detail/ValueSerializer.h"
#include "fyrne/net/MimeTypes.h"
#include "fyrne/net/UrlEscape.h"

namespace fyrne::net {
namespace {

std::string_view textOf(const BinaryBlob& body) {
  return {reinterpret_cast<const char*>(body.data()), body.size()};
}

// A form's pairs into a new record of `type`, field by field through the setters.
Result<Any> formToRecord(std::string_view body, const TypeInfo& type) {
  if (!type.isStruct()) {
    return Error("Unsupported type");
  }
  if (type.functions == nullptr || type.functions->factory == nullptr) {
    return Error("Factory not found");
  }
  const Dictionary<std::string> pairs = detail::parseQueryString(body);
  Any record = type.functions->factory();
  for (const FieldInfo* field : type.fields) {
    if (field->isTransient || field->functions == nullptr || field->functions->setter == nullptr ||
        field->functions->getter == nullptr) {
      continue;
    }
    const auto found = pairs.find(field->name);
    if (found == pairs.end()) {
      if (!field->isOptional && !(field->type != nullptr && field->type->isAny())) {
        return Error("Non-optional field is missing");
      }
      continue;
    }
    Any value(found->value);
    if (!field->functions->setter(record, value)) {
      return Error("Setter failed");
    }
  }
  return record;
}

// Leaves out the object members that are null, at any depth up to the nesting limit (deeper, the
// conversion refuses the document anyway): servers write an absent member as null, and a loose
// value has no null to hold it, so it would fail the whole body.
void dropNullMembers(nlohmann::json& json, std::size_t depth = 0) {
  if (depth > fyrne::detail::kMaxJsonNesting) {
    return;
  }
  if (json.is_object()) {
    for (auto member = json.begin(); member != json.end();) {
      member = member->is_null() ? json.erase(member) : std::next(member);
    }
  }
  if (json.is_structured()) {
    for (nlohmann::json& element : json) {
      dropNullMembers(element, depth + 1);
    }
  }
}

}  // namespace

const std::string& HttpResponse::contentType() const {
  static const std::string kNone;
  const auto found = headers.find("content-type");
  return found != headers.end() ? found->value : kNone;
}

Result<Any> HttpResponse::parseBody(const TypeInfo& type) const {
  const std::string& mime = contentType();
  if (mime.starts_with(kMimeJson)) {
    return Serializer::valueFromText(textOf(body), type, true);
  }
  if (mime.starts_with(kMimeFormUrlEncoded)) {
    return formToRecord(textOf(body), type);
  }
  return Error("Unsupported content type");
}

Result<Dictionary<Any>> HttpResponse::parseBodyToDictionary() const {
  const std::string& mime = contentType();
  if (mime.starts_with(kMimeJson)) {
    // Not strict: a syntax error leaves a discarded value, which the conversion refuses.
    nlohmann::json document = nlohmann::json::parse(textOf(body), nullptr, false);
    dropNullMembers(document);
    Result<Any> value = fyrne::detail::valueFromJson(document, typeInfo<Dictionary<Any>>(), fyrne::detail::JsonOptions{});
    if (!value) {
      return value.error();
    }
    if (std::optional<Dictionary<Any>> dictionary = value->tryTake<Dictionary<Any>>()) {
      return std::move(*dictionary);
    }
    return Error("Type cast failed");
  }
  if (mime.starts_with(kMimeFormUrlEncoded)) {
    Dictionary<Any> result;
    for (auto& entry : detail::parseQueryString(textOf(body))) {
      result[entry.key] = Any(std::move(entry.value));
    }
    return result;
  }
  return Error("Unsupported content type");
}

}  // namespace fyrne::net
