/*
 * Tests the type checks on option and information values, then the opening of libcurl and a few
 * calls through it. The first test needs no handle; the second makes a real easy handle, sends
 * nothing with it and frees it itself.
 */
#include "fyrne/net/detail/CurlLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace fyrne::net::detail {
namespace {

// The checks that stand in for curl's compile-time ones: a variadic call reads a long where a long
// option expects one, whatever was passed.
TEST(CurlLibraryTest, ValuesFitTheirOptionsAndAnswersTheirInformation) {
  EXPECT_TRUE(optionTakes<long>(CURLOPT_TIMEOUT_MS));
  EXPECT_FALSE(optionTakes<int>(CURLOPT_TIMEOUT_MS));
  EXPECT_FALSE(optionTakes<bool>(CURLOPT_NOSIGNAL));
  EXPECT_FALSE(optionTakes<const char*>(CURLOPT_MAXREDIRS));
  EXPECT_TRUE(optionTakes<const char*>(CURLOPT_URL));
  EXPECT_TRUE(optionTakes<std::nullptr_t>(CURLOPT_HTTPHEADER));
  EXPECT_FALSE(optionTakes<long>(CURLOPT_URL));
  EXPECT_TRUE(optionTakes<curl_write_callback>(CURLOPT_WRITEFUNCTION));
  EXPECT_TRUE(optionTakes<curl_off_t>(CURLOPT_MAX_RECV_SPEED_LARGE));
  EXPECT_FALSE(optionTakes<int>(CURLOPT_MAX_RECV_SPEED_LARGE));

  // The type asked about is the one getInfo's pointer leads to: libcurl writes a whole long, which
  // could run past the end of an int.
  EXPECT_TRUE(infoTakes<long>(CURLINFO_RESPONSE_CODE));
  EXPECT_FALSE(infoTakes<int>(CURLINFO_RESPONSE_CODE));
  EXPECT_TRUE(infoTakes<double>(CURLINFO_TOTAL_TIME));
  EXPECT_FALSE(infoTakes<float>(CURLINFO_TOTAL_TIME));
  EXPECT_TRUE(infoTakes<char*>(CURLINFO_EFFECTIVE_URL));
  EXPECT_TRUE(infoTakes<curl_off_t>(CURLINFO_SIZE_DOWNLOAD_T));
  EXPECT_TRUE(infoTakes<curl_slist*>(CURLINFO_SSL_ENGINES));
}

TEST(CurlLibraryTest, OpensOnceForEveryCaller) {
  const Result<const CurlLibrary*> first = curlLibrary();
  ASSERT_TRUE(first) << first.error().message();
  // The results hold pointers, so equality here means one shared object, not two alike.
  EXPECT_EQ(*curlLibrary(), *first);
  EXPECT_EQ(&openedCurl(), *first);
  CURL* handle = (*first)->easyInit();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ((*first)->setOption(handle, CURLOPT_TIMEOUT_MS, 5L), CURLE_OK);
  // Starting at -1 shows that getInfo wrote the 0, the code of a handle that has had no answer
  // yet.
  long code = -1;
  EXPECT_EQ((*first)->getInfo(handle, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
  EXPECT_EQ(code, 0);
  (*first)->easyCleanup(handle);
}

}  // namespace
}  // namespace fyrne::net::detail
