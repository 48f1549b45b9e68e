#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "fyrne/platform/MemoryPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FYRNE_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FYRNE_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {

#if defined(__GLIBC__) && !defined(FYRNE_SANITIZED_ALLOCATOR)
// A block far above glibc's own mapping threshold comes from the heap and, once freed, stays
// there for the next allocation instead of going back to the system.
TEST(MemoryPolicyTests, LargeFreedBlocksStayInTheProcess) {
  fyrne::platform::applyMemoryPolicy();
  fyrne::platform::applyMemoryPolicy();  // a second call changes nothing
  constexpr std::size_t kSize = 16U << 20;
  static_assert(kSize < fyrne::platform::kHeapBlockLimit);
  const struct mallinfo2 before = mallinfo2();
  void* block = std::malloc(kSize);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kSize);
  const struct mallinfo2 held = mallinfo2();
  EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block got a mapping of its own";
  std::free(block);
  const struct mallinfo2 freed = mallinfo2();
  EXPECT_GE(freed.fordblks, kSize) << "the freed block went back to the system";
  EXPECT_GE(freed.arena, held.arena);
}
#endif

}  // namespace
