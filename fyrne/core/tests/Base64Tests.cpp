#include "fyrne/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fyrne {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabetStrictly) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, text] : vectors) {
    SCOPED_TRACE(text);
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(encodeBase64(bytes), text);
    EXPECT_EQ(decodeBase64(text), bytes);
  }
  for (const char* invalid : {"Zg=", "Zg", "Z===", "====", "Zg=a", "Z=g=", "Zm9v====", "Zm 9", "Zm9-", "Zm9_", "Zm9\xc3"}) {
    SCOPED_TRACE(invalid);
    EXPECT_EQ(decodeBase64(invalid), std::nullopt);
  }
}

TEST(Base64Test, UrlFormUsesTheUrlAlphabetWithoutFill) {
  const std::vector<std::uint8_t> bytes = {0xfb, 0xff, 0xbf, 0x3e};
  EXPECT_EQ(encodeBase64(bytes), "+/+/Pg==");
  EXPECT_EQ(encodeBase64Url(bytes), "-_-_Pg");
  EXPECT_EQ(encodeBase64Url(std::vector<std::uint8_t>{0xff}), "_w");
  EXPECT_EQ(encodeBase64Url({}), "");
}

}  // namespace
}  // namespace fyrne
