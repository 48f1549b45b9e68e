// Built into the programs that render through the Vulkan software driver (the test programs, and
// the program the end-to-end tests start), in AddressSanitizer builds only.
#include <dlfcn.h>

namespace {

// The driver keeps two small blocks of its own in its globals until the process ends. When the
// Vulkan loader unloads it with the last instance, the blocks are no longer reachable and the
// leak check at exit reports them from an unknown module, which no suppression can name. Kept
// loaded, the blocks stay reachable, as they are in a process that never unloads the driver.
[[maybe_unused]] void* const keptDriver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);

}  // namespace
