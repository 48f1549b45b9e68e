// An HTTP response body read by the response itself: the input's first line is the
// "content-type" header, the rest the body, read into a record of texts and into a loose
// dictionary. Where the record reads, the dictionary reads too and holds the record's texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "FuzzRecords.h"
#include "SplitInput.h"
#include "fyrne/net/HttpResponse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [contentType, body] = fuzzing::splitInput(data, size);
  fyrne::net::HttpResponse response;
  response.headers["content-type"] = std::string(contentType);
  response.body.assign(reinterpret_cast<const std::uint8_t*>(body.data()),
                       reinterpret_cast<const std::uint8_t*>(body.data()) + body.size());
  const fyrne::Result<fuzzing::Form> form = response.parseBody<fuzzing::Form>();
  const fyrne::Result<fyrne::Dictionary<fyrne::Any>> dictionary = response.parseBodyToDictionary();
  if (!form) {
    return 0;
  }
  fuzzing::check(dictionary.hasValue());
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    const auto found = dictionary->find(key);
    return found != dictionary->end() ? found->value.tryConvert<std::string>() : std::nullopt;
  };
  fuzzing::check(text("name") == form->name && text("value") == form->value);
  if (form->note) {
    fuzzing::check(text("note") == form->note);
  }
  return 0;
}
