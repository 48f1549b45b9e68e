// The bare start of an SDL GPU program: a 1080 x 480 window, one frame cleared to the views'
// background colour and presented on the device SDL picks as the program picks it, then nothing
// until it is asked to quit (SIGTERM arrives as SDL's quit event).
#include <SDL3/SDL.h>

#include <cstdint>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 480;

float channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFFU) / 255.0F; }

bool presentOneFrame(SDL_GPUDevice* device, SDL_Window* window) {
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
  if (commands == nullptr) {
    return false;
  }
  SDL_GPUTexture* swapchain = nullptr;
  if (!SDL_WaitAndAcquireGPUSwapchainTexture(commands, window, &swapchain, nullptr, nullptr) ||
      swapchain == nullptr) {
    SDL_CancelGPUCommandBuffer(commands);
    return false;
  }
  SDL_GPUColorTargetInfo target{};
  target.texture = swapchain;
  target.clear_color = {channel(DORAVIN_BENCH_BACKGROUND, 16), channel(DORAVIN_BENCH_BACKGROUND, 8),
                        channel(DORAVIN_BENCH_BACKGROUND, 0), 1.0F};
  target.load_op = SDL_GPU_LOADOP_CLEAR;
  target.store_op = SDL_GPU_STOREOP_STORE;
  SDL_EndGPURenderPass(SDL_BeginGPURenderPass(commands, &target, 1, nullptr));
  return SDL_SubmitGPUCommandBuffer(commands);
}

}  // namespace

int main(int, char**) {
  if (!SDL_Init(SDL_INIT_VIDEO)) {
    SDL_Log("SDL_Init failed: %s", SDL_GetError());
    return 1;
  }
  int code = 1;
  SDL_GPUDevice* device = SDL_CreateGPUDevice(
      SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_DXIL | SDL_GPU_SHADERFORMAT_MSL, false, nullptr);
  SDL_Window* window = SDL_CreateWindow(DORAVIN_BENCH_BASELINE_TITLE, kWidth, kHeight, 0);
  if (device == nullptr || window == nullptr || !SDL_ClaimWindowForGPUDevice(device, window)) {
    SDL_Log("No GPU window: %s", SDL_GetError());
  } else if (!presentOneFrame(device, window)) {
    SDL_Log("No frame presented: %s", SDL_GetError());
    SDL_ReleaseWindowFromGPUDevice(device, window);
  } else {
    SDL_Event event;
    while (SDL_WaitEvent(&event) && event.type != SDL_EVENT_QUIT) {
    }
    SDL_WaitForGPUIdle(device);
    SDL_ReleaseWindowFromGPUDevice(device, window);
    code = 0;
  }
  if (window != nullptr) {
    SDL_DestroyWindow(window);
  }
  if (device != nullptr) {
    SDL_DestroyGPUDevice(device);
  }
  SDL_Quit();
  return code;
}
