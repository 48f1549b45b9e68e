// An HTTP response body read by the response itself: the input's first line is the
// "content-type" header, the rest the body, read into a record of texts and into a loose
// dictionary.

#include <cstddef>
#include <cstdint>
#include <string>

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
  (void)response.parseBody(fyrne::typeInfo<fuzzing::Form>());
  (void)response.parseBodyToDictionary();
  return 0;
}
