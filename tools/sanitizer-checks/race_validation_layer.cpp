// A shader of ours that one thread rewrites while another hands it to the device through the
// validation layer, which copies the words to check them: the layer's reading and our writing
// race. The layer's own suppressed races (its thread's locks inside objects the layer frees) must
// leave this one reported. The words are no valid module; the layer says so, and only their copy
// matters here.

#include <cstdint>
#include <thread>

#include "VulkanDevice.h"

namespace {

std::uint32_t g_code[64] = {0x07230203U, 0x00010000U, 0, 8, 0};

[[gnu::noinline]] void rewritesTheShaderWhileTheLayerReads() {
  for (std::uint32_t i = 5; i < 64; ++i) {
    g_code[i] = 0x00010000U + i;
  }
}

}  // namespace

int main() {
  sanitizer_checks::VulkanDevice gpu("VK_LAYER_KHRONOS_validation");
  std::thread writer(rewritesTheShaderWhileTheLayerReads);
  auto info = sanitizer_checks::described<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  info.codeSize = sizeof g_code;
  info.pCode = g_code;
  VkShaderModule shader = VK_NULL_HANDLE;
  const VkResult made = vkCreateShaderModule(gpu.device, &info, nullptr, &shader);
  writer.join();
  if (made == VK_SUCCESS) {
    vkDestroyShaderModule(gpu.device, shader, nullptr);
  }
  return 0;
}
