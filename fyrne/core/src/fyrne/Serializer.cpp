#include "fyrne/Serializer.h"

#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/detail/ValueSerializer.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;

// Errors of the JSON library keep the library's own text ("[json.exception...] ...").
Error libraryError(const Json::exception& exception) { return Error(std::string(exception.what())); }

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
  return member != document.end() && member->is_object() ? &*member : nullptr;
}

}  // namespace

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
  try {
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

Result<std::string> Serializer::anyToText(const Any& value) {
  try {
    Result<Json> written = detail::valueToJson(value, annotatedTextOptions());
    if (!written) {
      return written.error();
    }
    Json document = detail::makeDocumentHeader();
    document["any"] = std::move(*written);
    return document.dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<Any> Serializer::anyFromText(std::string_view text) {
  try {
    const Json document = Json::parse(text, nullptr, true, false);
    const Json* any = anyMember(document);
    if (any == nullptr) {
      return "Invalid serialized data";
    }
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
    return written->dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<Any> Serializer::valueFromText(std::string_view text, const TypeInfo& type, bool includeHidden) {
  try {
    const Json document = Json::parse(text, nullptr, true, false);
    detail::JsonOptions settings;
    settings.includeHidden = includeHidden;
    return detail::valueFromJson(document, type, settings);
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::unique_ptr<Json>> Serializer::parseJson(std::string_view text) {
  try {
    return std::make_unique<Json>(Json::parse(text, nullptr, true, true));
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::string> Serializer::dumpJson(const std::unique_ptr<Json>& document, bool pretty) {
  FYRNE_ASSERT(document != nullptr);
  try {
    return pretty ? document->dump(1) : document->dump();
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

Result<std::vector<std::uint8_t>> Serializer::encodeBinary(const std::unique_ptr<Json>& document, int format) {
  FYRNE_ASSERT(document != nullptr);
  try {
    switch (format) {
      case BinaryFormat::kBson:
        return Json::to_bson(*document);
      case BinaryFormat::kBjData:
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
  try {
    switch (format) {
      case BinaryFormat::kBson:
        return std::make_unique<Json>(Json::from_bson(bytes.begin(), bytes.end(), true, true));
      case BinaryFormat::kBjData:
        return std::make_unique<Json>(Json::from_bjdata(bytes.begin(), bytes.end(), true, true));
      case BinaryFormat::kCbor:
        return std::make_unique<Json>(
            Json::from_cbor(bytes.begin(), bytes.end(), true, true, Json::cbor_tag_handler_t::error));
      case BinaryFormat::kMessagePack:
        return std::make_unique<Json>(Json::from_msgpack(bytes.begin(), bytes.end(), true, true));
      case BinaryFormat::kUbjson:
        return std::make_unique<Json>(Json::from_ubjson(bytes.begin(), bytes.end(), true, true));
      default:
        return "Unknown format";
    }
  } catch (const Json::exception& exception) {
    return libraryError(exception);
  }
}

}  // namespace fyrne
