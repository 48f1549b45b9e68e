/*
 * Turns values, dictionaries and whole JSON documents into text or binary bytes and back, with the
 * detail functions doing the conversion of single values. Member functions such as toJson and
 * fromJson take their settings from the serializer's fields through options(), while the text
 * functions build fixed settings of their own. Annotated values travel inside a header document
 * under "any"; plain ones stand bare, so both directions must use the same mode. Failures come
 * back as error results, and the functions that parse, dump or encode also turn JSON library
 * exceptions into such results.
 */
#include "fyrne/Serializer.h"

#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/ValueSerializer.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;

// Errors of the JSON library keep the library's own text ("[json.exception...] ...").
Error libraryError(const Json::exception& exception) { return Error(std::string(exception.what())); }

// Shared by anyToText and anyFromText, so that text is read back under the settings it was written
// with.
detail::JsonOptions annotatedTextOptions() {
  detail::JsonOptions options;
  options.annotated = true;
  options.annotatedDocument = true;
  options.enumNames = false;
  options.includeHidden = true;
  return options;
}

// The "any" member of an annotated value document, or null when the document has none.
const Json* anyMember(const Json& document) {
  if (!detail::hasDocumentHeader(document)) {
    return nullptr;
  }
  auto member = document.find("any");
  // The result points into the document, which must outlive it. An "any" that is not an object
  // counts as missing.
  return member != document.end() && member->is_object() ? &*member : nullptr;
}

}  // namespace

// Enum names are on exactly when the annotated form is off. The schema is not set here;
// saveSnapshot, encodeSnapshot and loadSnapshot add theirs to the returned copy.
detail::JsonOptions Serializer::options() const {
  detail::JsonOptions result;
  result.annotated = mode == kAnnotated;
  result.annotatedDocument = result.annotated;
  result.enumNames = !result.annotated;
  result.includeHidden = hiddenFields == kInclude;
  result.ignoreMissing = missingFields == kIgnore;
  return result;
}

Result<std::unique_ptr<Json>> Serializer::toJson(const Any& value) const {
  const detail::JsonOptions settings = options();
  Result<Json> written = detail::valueToJson(value, settings);
  if (!written) {
    return written.error();
  }
  // Measured before the header goes around the value, so an annotated document ends up one level
  // deeper than what is checked here.
  if (detail::nestsTooDeep(*written)) {
    return detail::nestingError();
  }
  if (!settings.annotated) {
    return std::make_unique<Json>(std::move(*written));
  }
  auto document = std::make_unique<Json>(detail::makeDocumentHeader());
  (*document)["any"] = std::move(*written);
  return document;
}

Result<Any> Serializer::fromJson(const std::unique_ptr<Json>& document, const TypeInfo& type) const {
  FYRNE_ASSERT(document != nullptr);
  const detail::JsonOptions settings = options();
  // The document comes from the caller, so its depth is checked before any reader descends into
  // it.
  if (detail::nestsTooDeep(*document)) {
    return detail::nestingError();
  }
  try {
    // Only the plain form uses the type argument; the annotated reader is not given it, so a
    // caller expecting a certain type has to check the result.
    if (!settings.annotated) {
      return detail::valueFromJson(*document, type, settings);
    }
    const Json* any = anyMember(*document);
    if (any == nullptr) {
      return "Any container mismatch";
    }
    return detail::annotatedFromJson(*any, settings);
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

// Ignores the serializer's mode and field settings: the text is annotated and includes hidden
// fields whatever they hold.
Result<std::string> Serializer::anyToText(const Any& value) {
  try {
    Result<Json> written = detail::valueToJson(value, annotatedTextOptions());
    if (!written) {
      return written.error();
    }
    if (detail::nestsTooDeep(*written)) {
      return detail::nestingError();
    }
    Json document = detail::makeDocumentHeader();
    document["any"] = std::move(*written);
    // dump() throws on strings that are not valid UTF-8; the handler below makes that an error
    // result.
    return document.dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<Any> Serializer::anyFromText(std::string_view text) {
  try {
    Result<Json> document = detail::parseJsonText(text, false);
    if (!document) {
      return document.error();
    }
    const Json* any = anyMember(*document);
    if (any == nullptr) {
      return "Invalid serialized data";
    }
    // The pointer is still good here because the parsed document lives until this function
    // returns.
    return detail::annotatedFromJson(*any, annotatedTextOptions());
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::string> Serializer::dictionaryToText(const Dictionary<Any>& dictionary) {
  try {
    Result<Json> written = detail::dictionaryToJson(dictionary, detail::JsonOptions{});
    if (!written) {
      return written.error();
    }
    if (detail::nestsTooDeep(*written)) {
      return detail::nestingError();
    }
    return written->dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<Any> Serializer::valueFromText(std::string_view text, const TypeInfo& type, bool includeHidden) {
  try {
    Result<Json> document = detail::parseJsonText(text, false);
    if (!document) {
      return document.error();
    }
    detail::JsonOptions settings;
    // The one setting the caller can change; the rest keep the defaults of JsonOptions.
    settings.includeHidden = includeHidden;
    return detail::valueFromJson(*document, type, settings);
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::unique_ptr<Json>> Serializer::parseJson(std::string_view text) {
  try {
    Result<Json> document = detail::parseJsonText(text, true);
    if (!document) {
      return document.error();
    }
    return std::make_unique<Json>(std::move(*document));
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::string> Serializer::dumpJson(const std::unique_ptr<Json>& document, bool pretty) {
  FYRNE_ASSERT(document != nullptr);
  // dump() recurses once per level, so the depth is checked first to bound the stack it needs.
  if (detail::nestsTooDeep(*document)) {
    return detail::nestingError();
  }
  try {
    // dump(1) puts members on their own lines, indented by one space per level; dump() gives a
    // single line.
    return pretty ? document->dump(1) : document->dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::vector<std::uint8_t>> Serializer::encodeBinary(const std::unique_ptr<Json>& document, int format) {
  FYRNE_ASSERT(document != nullptr);
  if (detail::nestsTooDeep(*document)) {
    return detail::nestingError();
  }
  try {
    switch (format) {
      case BinaryFormat::kBson:
        // BSON takes only an object at the top. A plain snapshot saved with root 0 is an array, so
        // it ends in the library's error here.
        return Json::to_bson(*document);
      case BinaryFormat::kBjData:
        // The two flags leave out element counts and shared type markers, so containers are closed
        // by end markers instead.
        return Json::to_bjdata(*document, false, false);
      case BinaryFormat::kCbor:
        return Json::to_cbor(*document);
      case BinaryFormat::kMessagePack:
        return Json::to_msgpack(*document);
      case BinaryFormat::kUbjson:
        return Json::to_ubjson(*document, false, false);
      default:
        return "Unknown format";
    }
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::unique_ptr<Json>> Serializer::decodeBinary(std::span<const std::uint8_t> bytes, int format) {
  // This starting value never reaches the parser: each known format replaces it and the default
  // case returns.
  Json::input_format_t input = Json::input_format_t::json;
  switch (format) {
    case BinaryFormat::kBson:
      input = Json::input_format_t::bson;
      break;
    case BinaryFormat::kBjData:
      input = Json::input_format_t::bjdata;
      break;
    case BinaryFormat::kCbor:
      input = Json::input_format_t::cbor;
      break;
    case BinaryFormat::kMessagePack:
      input = Json::input_format_t::msgpack;
      break;
    case BinaryFormat::kUbjson:
      input = Json::input_format_t::ubjson;
      break;
    default:
      return "Unknown format";
  }
  try {
    // Snapshot loading falls back to this path for MessagePack, so an error from here is what its
    // caller gets.
    Result<Json> document = detail::parseBinary(bytes, input);
    if (!document) {
      return document.error();
    }
    return std::make_unique<Json>(std::move(*document));
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

}  // namespace fyrne
