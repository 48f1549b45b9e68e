#include "cloud/actions/Base64.h"

#include <string_view>

namespace qeth::cloud::actions {
namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

template <typename Append>
void encode(const std::uint8_t* data, std::size_t size, std::string_view alphabet, bool pad, Append&& append) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned group = (unsigned{data[i]} << 16) | (unsigned{data[i + 1]} << 8) | data[i + 2];
    append(alphabet[(group >> 18) & 63]);
    append(alphabet[(group >> 12) & 63]);
    append(alphabet[(group >> 6) & 63]);
    append(alphabet[group & 63]);
  }
  const std::size_t rest = size - i;
  if (rest == 0) {
    return;
  }
  const unsigned group = (unsigned{data[i]} << 16) | (rest == 2 ? unsigned{data[i + 1]} << 8 : 0U);
  append(alphabet[(group >> 18) & 63]);
  append(alphabet[(group >> 12) & 63]);
  if (rest == 2) {
    append(alphabet[(group >> 6) & 63]);
  }
  if (pad) {
    append('=');
    if (rest == 1) {
      append('=');
    }
  }
}

}  // namespace

std::string encodeBase64(const std::uint8_t* data, std::size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  encode(data, size, kStandardAlphabet, true, [&](char c) { text.push_back(c); });
  return text;
}

void encodeBase64(const std::uint8_t* data, std::size_t size, const std::function<void(char)>& append) {
  encode(data, size, kStandardAlphabet, true, append);
}

std::string encodeBase64Url(const std::uint8_t* data, std::size_t size) {
  std::string text;
  text.reserve((size + 2) / 3 * 4);
  encode(data, size, kUrlAlphabet, false, [&](char c) { text.push_back(c); });
  return text;
}

}  // namespace qeth::cloud::actions
