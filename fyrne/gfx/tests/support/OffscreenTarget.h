#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_init.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/sdl/SDLFilter.h"
#include "fyrne/gfx/sdl/SDLPipeline.h"
#include "fyrne/gfx/sdl/SDLSampler.h"

namespace fyrne::gfx::testing {

// Vertices of the three layouts, as the filters read them.
struct Vertex2D {
  Vector2<float> position;
  Vector2<float> texCoord;
  Color4<unsigned char> color{255, 255, 255, 255};
};
struct Vertex3D {
  Vector3<float> position;
  Vector2<float> texCoord;
  Color4<unsigned char> color{255, 255, 255, 255};
};
struct GlyphVertex {
  Vector2<float> position;
  Vector3<float> texCoord;  // u, v, layer
};
static_assert(sizeof(Vertex2D) == 20 && sizeof(Vertex3D) == 24 && sizeof(GlyphVertex) == 20);

// The four corners of an axis-aligned quad (top left, top right, bottom right, bottom left),
// with texture coordinates from uv0 to uv1.
inline std::vector<Vertex2D> quad2D(Vector2<float> a, Vector2<float> b, Vector2<float> uv0 = {0, 0},
                                    Vector2<float> uv1 = {1, 1}, Color4<unsigned char> color = {255, 255, 255, 255}) {
  return {{{a.x, a.y}, {uv0.x, uv0.y}, color},
          {{b.x, a.y}, {uv1.x, uv0.y}, color},
          {{b.x, b.y}, {uv1.x, uv1.y}, color},
          {{a.x, b.y}, {uv0.x, uv1.y}, color}};
}

// One draw of a quad (4 vertices, indices 0 1 2 0 2 3), done as the frame renderer does it:
// bind the pipeline (and its stencil reference), the vertex and index buffers, the texture
// with the sampler, push the uniforms, draw. Without a filter only the matrix is pushed (the
// stencil-clip pipelines).
struct QuadDraw {
  const SDLPipeline* pipeline = nullptr;
  const SDLFilter* filter = nullptr;
  SDL_GPUTexture* texture = nullptr;
  Vector2<int> textureSize;
  Matrix4 mvp = Matrix4::identity();
  Color4<float> color{1, 1, 1, 1};
  float contentScale = 1;
  std::vector<std::uint8_t> vertices;

  template <typename V>
  static QuadDraw of(const SDLFilter& filter, bool blend, std::uint32_t textureFormat, const std::vector<V>& quad) {
    QuadDraw draw;
    draw.filter = &filter;
    draw.pipeline = &filter.pipeline(blend, textureFormat);
    draw.setVertices(quad);
    return draw;
  }
  template <typename V>
  void setVertices(const std::vector<V>& quad) {
    vertices.resize(quad.size() * sizeof(V));
    std::memcpy(vertices.data(), quad.data(), vertices.size());
  }
};

// Quads (4 vertices each, indices 0 1 2 0 2 3) in one GPU vertex buffer, uploaded on a
// command buffer of their own (submitted before the draws that use them).
class QuadBuffers {
public:
  QuadBuffers(SDL_GPUDevice* device, const std::vector<std::vector<std::uint8_t>>& quads) : m_device(device) {
    std::vector<std::uint8_t> bytes;
    for (const auto& quad : quads) {
      m_offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
      bytes.insert(bytes.end(), quad.begin(), quad.end());
    }
    const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    const auto vertexSize = static_cast<std::uint32_t>(bytes.size());
    m_vertices = makeBuffer(SDL_GPU_BUFFERUSAGE_VERTEX, std::max(vertexSize, 4U));
    m_indices = makeBuffer(SDL_GPU_BUFFERUSAGE_INDEX, sizeof(indices));
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = vertexSize + sizeof(indices);
    SDL_GPUTransferBuffer* upload = SDL_CreateGPUTransferBuffer(device, &info);
    auto* mapped = static_cast<std::uint8_t*>(SDL_MapGPUTransferBuffer(device, upload, false));
    std::memcpy(mapped, bytes.data(), vertexSize);
    std::memcpy(mapped + vertexSize, indices, sizeof(indices));
    SDL_UnmapGPUTransferBuffer(device, upload);
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    if (vertexSize > 0) {
      SDL_GPUTransferBufferLocation from{upload, 0};
      SDL_GPUBufferRegion to{m_vertices, 0, vertexSize};
      SDL_UploadToGPUBuffer(copy, &from, &to, false);
    }
    SDL_GPUTransferBufferLocation indexFrom{upload, vertexSize};
    SDL_GPUBufferRegion indexTo{m_indices, 0, sizeof(indices)};
    SDL_UploadToGPUBuffer(copy, &indexFrom, &indexTo, false);
    SDL_EndGPUCopyPass(copy);
    EXPECT_TRUE(SDL_SubmitGPUCommandBuffer(commands)) << SDL_GetError();
    SDL_ReleaseGPUTransferBuffer(device, upload);
  }
  QuadBuffers(const QuadBuffers&) = delete;
  QuadBuffers& operator=(const QuadBuffers&) = delete;
  ~QuadBuffers() {
    SDL_ReleaseGPUBuffer(m_device, m_vertices);
    SDL_ReleaseGPUBuffer(m_device, m_indices);
  }

  // Binds quad i's vertices and the indices to the pass.
  void bind(SDL_GPURenderPass* pass, std::size_t i) const {
    SDL_GPUBufferBinding vertexBinding{m_vertices, m_offsets[i]};
    SDL_BindGPUVertexBuffers(pass, 0, &vertexBinding, 1);
    SDL_GPUBufferBinding indexBinding{m_indices, 0};
    SDL_BindGPUIndexBuffer(pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_32BIT);
  }
  // Draws quad i with a pipeline; a filter pushes its uniforms (identity matrix), a clip
  // pipeline the matrix only.
  void draw(SDL_GPUCommandBuffer* commands, SDL_GPURenderPass* pass, std::size_t i, const SDLPipeline& pipeline,
            const SDLFilter* filter = nullptr, Color4<float> color = {1, 1, 1, 1}) const {
    pipeline.bind(pass);
    bind(pass, i);
    const Matrix4 identity = Matrix4::identity();
    if (filter != nullptr) {
      filter->pushUniforms(commands, identity, color, {0, 0}, 1);
    } else {
      SDL_PushGPUVertexUniformData(commands, 0, identity.elements.data(), sizeof(identity.elements));
    }
    SDL_DrawGPUIndexedPrimitives(pass, 6, 1, 0, 0, 0);
  }

private:
  SDL_GPUBuffer* makeBuffer(SDL_GPUBufferUsageFlags usage, std::uint32_t size) {
    SDL_GPUBufferCreateInfo info{};
    info.usage = usage;
    info.size = size;
    return SDL_CreateGPUBuffer(m_device, &info);
  }

  SDL_GPUDevice* m_device;
  SDL_GPUBuffer* m_vertices = nullptr;
  SDL_GPUBuffer* m_indices = nullptr;
  std::vector<std::uint32_t> m_offsets;
};

// An RGBA8 colour target with a depth-stencil target of the device's format, drawn into with
// one render pass and read back to bytes (4 per pixel, rows top down).
class OffscreenTarget {
public:
  OffscreenTarget(SDL_GPUDevice* device, int width, int height) : m_device(device), m_width(width), m_height(height) {
    SDL_GPUTextureCreateInfo info{};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.width = static_cast<std::uint32_t>(width);
    info.height = static_cast<std::uint32_t>(height);
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    info.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    info.usage = SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    m_color = SDL_CreateGPUTexture(device, &info);
    info.format = depthStencilFormat(device);
    info.usage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
    m_depthStencil = SDL_CreateGPUTexture(device, &info);
    EXPECT_NE(m_color, nullptr) << SDL_GetError();
    EXPECT_NE(m_depthStencil, nullptr) << SDL_GetError();
  }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  ~OffscreenTarget() {
    SDL_ReleaseGPUTexture(m_device, m_color);
    SDL_ReleaseGPUTexture(m_device, m_depthStencil);
  }

  // Maps pixel coordinates (origin top left, y down, depth z) to clip space, stored as the
  // render context stores its matrices (rows for row vectors).
  Matrix4 pixelProjection() const {
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    return Matrix4{{2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}};
  }

  // Clears colour to `clear`, depth to 1 and stencil to 0, runs the draws in order and
  // returns the colour target's bytes.
  std::vector<std::uint8_t> render(Color4<float> clear, std::span<const QuadDraw> draws, const SDLSampler& sampler) {
    std::vector<std::vector<std::uint8_t>> quads;
    for (const QuadDraw& draw : draws) {
      quads.push_back(draw.vertices);
    }
    const QuadBuffers buffers(m_device, quads);
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(m_device);

    SDL_GPUColorTargetInfo color{};
    color.texture = m_color;
    color.clear_color = {clear.r, clear.g, clear.b, clear.a};
    color.load_op = SDL_GPU_LOADOP_CLEAR;
    color.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPUDepthStencilTargetInfo depth{};
    depth.texture = m_depthStencil;
    depth.clear_depth = 1;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    depth.store_op = SDL_GPU_STOREOP_DONT_CARE;
    depth.stencil_load_op = SDL_GPU_LOADOP_CLEAR;
    depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    depth.clear_stencil = 0;
    SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &color, 1, &depth);
    const SDLPipeline* bound = nullptr;
    for (std::size_t i = 0; i < draws.size(); ++i) {
      const QuadDraw& draw = draws[i];
      if (draw.pipeline != bound) {
        draw.pipeline->bind(pass);
        bound = draw.pipeline;
      }
      buffers.bind(pass, i);
      if (draw.texture != nullptr) {
        SDL_GPUTextureSamplerBinding binding{draw.texture, sampler.gpuSampler()};
        SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);
      }
      if (draw.filter != nullptr) {
        draw.filter->pushUniforms(commands, draw.mvp, draw.color, draw.textureSize, draw.contentScale);
      } else {
        SDL_PushGPUVertexUniformData(commands, 0, draw.mvp.elements.data(), sizeof(draw.mvp.elements));
      }
      SDL_DrawGPUIndexedPrimitives(pass, 6, 1, 0, 0, 0);
    }
    SDL_EndGPURenderPass(pass);

    const auto byteCount = static_cast<std::uint32_t>(m_width * m_height * 4);
    SDL_GPUTransferBufferCreateInfo transferInfo{};
    transferInfo.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
    transferInfo.size = byteCount;
    SDL_GPUTransferBuffer* download = SDL_CreateGPUTransferBuffer(m_device, &transferInfo);
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    SDL_GPUTextureRegion region{};
    region.texture = m_color;
    region.w = static_cast<std::uint32_t>(m_width);
    region.h = static_cast<std::uint32_t>(m_height);
    region.d = 1;
    SDL_GPUTextureTransferInfo target{download, 0, static_cast<std::uint32_t>(m_width), 0};
    SDL_DownloadFromGPUTexture(copy, &region, &target);
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
    EXPECT_NE(fence, nullptr) << SDL_GetError();
    SDL_WaitForGPUFences(m_device, true, &fence, 1);
    SDL_ReleaseGPUFence(m_device, fence);

    std::vector<std::uint8_t> pixels(byteCount);
    const void* readBack = SDL_MapGPUTransferBuffer(m_device, download, false);
    std::memcpy(pixels.data(), readBack, byteCount);
    SDL_UnmapGPUTransferBuffer(m_device, download);
    SDL_ReleaseGPUTransferBuffer(m_device, download);
    return pixels;
  }

  // The four bytes of pixel (x, y) of a read-back.
  Color4<int> pixel(const std::vector<std::uint8_t>& bytes, int x, int y) const {
    const auto at = static_cast<std::size_t>((y * m_width + x) * 4);
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
  }

private:
  SDL_GPUDevice* m_device;
  int m_width;
  int m_height;
  SDL_GPUTexture* m_color = nullptr;
  SDL_GPUTexture* m_depthStencil = nullptr;
};

}  // namespace fyrne::gfx::testing
