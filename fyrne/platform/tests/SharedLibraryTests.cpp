/*
 * Opens zlib and a library that does not exist, binds functions by name into typed pointers, and
 * follows how the pointer and the kept error text change with each bind.
 */
#include "fyrne/platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace fyrne::platform {
namespace {

TEST(SharedLibraryTests, BindsTheFunctionsOfAnOpenedLibrary) {
  SharedLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.isOpen()) << zlib.error();
  const char* (*version)() = nullptr;
  zlib.bind(version, "zlibVersion");
  ASSERT_NE(version, nullptr);
  // zlib reports its version as text such as "1.x.y", so the first character shows that the bound
  // pointer can really be called.
  EXPECT_EQ(version()[0], '1');
  EXPECT_TRUE(zlib.error().empty());

  // A missing function is null and the first failure is kept.
  void (*missing)() = nullptr;
  zlib.bind(missing, "fyrne_no_such_function");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(zlib.error(), "libz.so.1 lacks fyrne_no_such_function");
  zlib.bind(version, "zlibVersion");
  EXPECT_NE(version, nullptr) << "a later function still binds";
  zlib.bind(missing, "fyrne_another_missing_function");
  EXPECT_EQ(zlib.error(), "libz.so.1 lacks fyrne_no_such_function");
}

TEST(SharedLibraryTests, AMissingLibraryStaysClosedWithTheLoadersReason) {
  SharedLibrary absent("libfyrne-no-such-library.so.7");
  EXPECT_FALSE(absent.isOpen());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the loader's own wording open.
  EXPECT_EQ(absent.error().rfind("Failed to open libfyrne-no-such-library.so.7: ", 0), 0U) << absent.error();
  std::size_t (*length)(const char*) = nullptr;
  // The C library has strlen, so a null pointer shows that a closed library does not search the
  // process instead.
  absent.bind(length, "strlen");
  EXPECT_EQ(length, nullptr);
}

}  // namespace
}  // namespace fyrne::platform
