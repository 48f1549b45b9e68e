// A write of ours into mapped memory after the submit of a copy that reads it, before the fence:
// the driver's queue thread reads the memory meanwhile. The driver orders its reading after the
// submit and the fence after its reading through locks the thread sanitizer sees, so only the
// write between them races; the driver's own suppressed races must leave this one reported.

#include <cstring>

#include "VulkanDevice.h"

namespace {

using sanitizer_checks::check;

[[gnu::noinline]] void writesWhileTheCopyReads(void* mapped, std::size_t size) { std::memset(mapped, 2, size); }

}  // namespace

int main() {
  sanitizer_checks::VulkanDevice gpu;
  constexpr VkDeviceSize kSize = 1 << 16;
  const sanitizer_checks::HostBuffer source = gpu.hostBuffer(kSize, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
  const sanitizer_checks::HostBuffer target = gpu.hostBuffer(kSize, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
  std::memset(source.mapped, 1, kSize);

  auto poolInfo = sanitizer_checks::described<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  VkCommandPool pool = VK_NULL_HANDLE;
  check(vkCreateCommandPool(gpu.device, &poolInfo, nullptr, &pool), "vkCreateCommandPool");
  auto commandsInfo =
      sanitizer_checks::described<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  commandsInfo.commandPool = pool;
  commandsInfo.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  check(vkAllocateCommandBuffers(gpu.device, &commandsInfo, &commands), "vkAllocateCommandBuffers");
  auto begin = sanitizer_checks::described<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  check(vkBeginCommandBuffer(commands, &begin), "vkBeginCommandBuffer");
  const VkBufferCopy region{0, 0, kSize};
  vkCmdCopyBuffer(commands, source.buffer, target.buffer, 1, &region);
  check(vkEndCommandBuffer(commands), "vkEndCommandBuffer");
  auto fenceInfo = sanitizer_checks::described<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  VkFence fence = VK_NULL_HANDLE;
  check(vkCreateFence(gpu.device, &fenceInfo, nullptr, &fence), "vkCreateFence");
  auto submit = sanitizer_checks::described<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &commands;
  check(vkQueueSubmit(gpu.queue, 1, &submit, fence), "vkQueueSubmit");
  writesWhileTheCopyReads(source.mapped, kSize);
  check(vkWaitForFences(gpu.device, 1, &fence, VK_TRUE, UINT64_MAX), "vkWaitForFences");
  // After the fence the memory is ours again: this write races nothing.
  std::memset(source.mapped, 3, kSize);
  vkDestroyFence(gpu.device, fence, nullptr);
  vkDestroyCommandPool(gpu.device, pool, nullptr);
  return 0;
}
