// A block of ours made with new[] and given back with free, in a program that has loaded the GPU
// driver and takes the test programs' sanitizer set-up for it (GpuDriverAsanOptions.cpp): the
// mismatch must be reported there as anywhere.

#include <cstdlib>

#include "VulkanDevice.h"

namespace {

// Through a global, so that the compiler does not see the pair and warn of it.
char* volatile g_block = nullptr;

[[gnu::noinline]] void makesABlockWithNew() { g_block = new char[16]; }

// Not a tail call: the function's own frame stays in the report.
[[gnu::noinline]] void freesItWithFree() {
  std::free(g_block);
  g_block = nullptr;
}

}  // namespace

int main() {
  // The driver, and its shader compiler, loaded as in a rendering test.
  const sanitizer_checks::VulkanDevice gpu;
  makesABlockWithNew();
  freesItWithFree();
  return 0;
}
