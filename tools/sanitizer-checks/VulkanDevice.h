/*
 * Brings up an instance, a GPU, a logical device and its queue in one constructor, then hands out
 * mapped buffers on request. The device object records each finished buffer and releases them all
 * in its destructor, ahead of the device and instance they depend on. Setup failures end the
 * process with status 2, so callers have no results to test. The raw handles are public for direct
 * Vulkan calls but remain owned by the object.
 */
#pragma once

// A Vulkan device on the first GPU (lavapipe under the tests' X server), with one queue and a
// host-visible buffer maker: the little the planted-fault programs need of the driver.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sanitizer_checks {

// A structure of the Vulkan API, empty but for its type.
template <typename Info>
Info described(VkStructureType type) {
  // Value initialisation zeroes the rest, leaving pNext null and counts at 0, so callers fill in
  // only what they use.
  Info info{};
  info.sType = type;
  return info;
}

// Anything but VK_SUCCESS is fatal, including Vulkan's positive status codes, so it suits only
// calls where those are not expected.
inline void check(VkResult result, const char* what) {
  if (result != VK_SUCCESS) {
    std::fprintf(stderr, "%s failed: %d\n", what, static_cast<int>(result));
    std::exit(2);
  }
}

// A plain set of handles that frees nothing itself. Copies stay usable only while the VulkanDevice
// that made them lives.
struct HostBuffer {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  void* mapped = nullptr;
};

class VulkanDevice {
public:
  // With a layer name, the instance runs through that layer (and offers its debug-utils calls).
  explicit VulkanDevice(const char* layer = nullptr) {
    auto app = described<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.apiVersion = VK_API_VERSION_1_1;
    auto instanceInfo = described<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    instanceInfo.pApplicationInfo = &app;
    const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
    if (layer != nullptr) {
      instanceInfo.enabledLayerCount = 1;
      instanceInfo.ppEnabledLayerNames = &layer;
      instanceInfo.enabledExtensionCount = 1;
      instanceInfo.ppEnabledExtensionNames = &extension;
    }
    check(vkCreateInstance(&instanceInfo, nullptr, &instance), "vkCreateInstance");
    std::uint32_t count = 1;
    // The count of 1 caps the list at one GPU. With several present the call returns
    // VK_INCOMPLETE, which is positive, so only negative results are errors and check() would
    // wrongly exit.
    if (vkEnumeratePhysicalDevices(instance, &count, &physical) < 0 || count == 0) {
      std::fprintf(stderr, "no Vulkan device\n");
      std::exit(2);
    }
    const float priority = 1.0f;
    auto queueInfo = described<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    auto deviceInfo = described<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    check(vkCreateDevice(physical, &deviceInfo, nullptr, &device), "vkCreateDevice");
    // Family 0 matches queueInfo, whose queueFamilyIndex was left at zero; the two must change
    // together.
    vkGetDeviceQueue(device, 0, 0, &queue);
  }
  // Nothing here waits for the GPU, so submitted work that uses the buffers must have finished
  // before destruction.
  ~VulkanDevice() {
    for (HostBuffer& made : buffers) {
      vkUnmapMemory(device, made.memory);
      vkDestroyBuffer(device, made.buffer, nullptr);
      vkFreeMemory(device, made.memory, nullptr);
    }
    vkDestroyDevice(device, nullptr);
    vkDestroyInstance(instance, nullptr);
  }
  VulkanDevice(const VulkanDevice&) = delete;
  VulkanDevice& operator=(const VulkanDevice&) = delete;

  // A buffer in host-visible, coherent memory, mapped for the whole run.
  HostBuffer hostBuffer(VkDeviceSize size, VkBufferUsageFlags usage) {
    HostBuffer made;
    auto info = described<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = usage;
    check(vkCreateBuffer(device, &info, nullptr, &made.buffer), "vkCreateBuffer");
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(device, made.buffer, &needs);
    VkPhysicalDeviceMemoryProperties properties;
    vkGetPhysicalDeviceMemoryProperties(physical, &properties);
    const VkMemoryPropertyFlags wanted = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    auto allocation = described<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    // The driver may require more than the requested size, so its figure is the one allocated,
    // while the mapping below covers only the requested bytes.
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = properties.memoryTypeCount;
    for (std::uint32_t i = 0; i < properties.memoryTypeCount; ++i) {
      // Bit i of memoryTypeBits says whether type i suits the buffer: 0b110 rules out type 0. The
      // type must also have both wanted properties; coherence spares callers explicit flushes.
      if ((needs.memoryTypeBits & (1U << i)) != 0 && (properties.memoryTypes[i].propertyFlags & wanted) == wanted) {
        allocation.memoryTypeIndex = i;
        break;
      }
    }
    check(vkAllocateMemory(device, &allocation, nullptr, &made.memory), "vkAllocateMemory");
    check(vkBindBufferMemory(device, made.buffer, made.memory, 0), "vkBindBufferMemory");
    check(vkMapMemory(device, made.memory, 0, size, 0, &made.mapped), "vkMapMemory");
    buffers.push_back(made);
    return made;
  }

  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;

private:
  std::vector<HostBuffer> buffers;
};

}  // namespace sanitizer_checks
