/*
 * Passes raw byte buffers to the library's Base64 encoders as spans; nothing is kept between
 * calls.
 */
#include "cloud/actions/Base64.h"

#include <span>

#include "fyrne/Base64.h"

namespace qeth::cloud::actions {

std::string encodeBase64(const std::uint8_t* data, std::size_t size) {
  return fyrne::encodeBase64(std::span(data, size));
}

void encodeBase64(const std::uint8_t* data, std::size_t size, const std::function<void(char)>& append) {
  // The whole text is encoded before the first character reaches `append`, so this form saves no
  // memory.
  for (const char c : fyrne::encodeBase64(std::span(data, size))) {
    append(c);
  }
}

std::string encodeBase64Url(const std::uint8_t* data, std::size_t size) {
  return fyrne::encodeBase64Url(std::span(data, size));
}

}  // namespace qeth::cloud::actions
