// Built into the test programs that render through the Vulkan software driver, in
// AddressSanitizer builds only. The driver's shader compiler frees some of its own memory with
// a function that does not match the allocating one; the sanitizer cannot suppress that report
// by library, so these programs leave the mismatch check off. ASAN_OPTIONS still adds to or
// overrides this.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
