#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/HttpStatusCode.h"

namespace fyrne::net {

// The outcome of an HTTP request action: the final response's status, the response headers
// (lower-case names), the body bytes kept in memory, the count of body bytes received (to
// memory or to a file) and libcurl's connect and total times.
struct HttpResponse {
  HttpStatusCode statusCode = HttpStatusCode::kInvalid;
  Dictionary<std::string> headers;
  BinaryBlob body;
  ByteSize downloadedSize;
  double connectTimeSeconds = 0.0;
  double totalTimeSeconds = 0.0;

  // The "content-type" header; empty when there is none.
  const std::string& contentType() const;

  // The body as a value of `type`: JSON ("application/json...") through the serializer, or a
  // form ("application/x-www-form-urlencoded...") field by field into a record.
  Result<Any> parseBody(const TypeInfo& type) const;

  template <typename T>
  Result<T> parseBody() const {
    Result<Any> parsed = parseBody(typeInfo<T>());
    if (!parsed) {
      return parsed.error();
    }
    if (std::optional<T> value = parsed.value().template tryTake<T>()) {
      return std::move(*value);
    }
    return Error("Type cast failed");
  }

  // The body as a loose dictionary: a JSON object (its null members left out, as absent), or a
  // form's pairs as texts.
  Result<Dictionary<Any>> parseBodyToDictionary() const;
};

}  // namespace fyrne::net
