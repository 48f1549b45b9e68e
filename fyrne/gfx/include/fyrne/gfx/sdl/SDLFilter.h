#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/detail/IdPool.h"
#include "fyrne/gfx/sdl/SDLPipeline.h"

namespace fyrne::vfs {
class FileSystem;
}

namespace fyrne::gfx {

class SDLShader;

// A GPU program of the back end's filter pool: a fixed set of prebuilt pipeline variants (by
// blending and by the format of the bound texture), optional parameters and the uniform data
// pushed before each draw. Used on the rendering thread only. Every pipeline must be released
// with destroy before the filter is destroyed.
class SDLFilter : public fyrne::detail::BasicPoolable<SDLFilter> {
public:
  SDLFilter() = default;
  SDLFilter(const SDLFilter&) = delete;
  SDLFilter& operator=(const SDLFilter&) = delete;
  virtual ~SDLFilter() = default;

  // Builds the pipelines on the device from the shader set. Stops at the first failure; the
  // pipelines built before it stay until destroy.
  virtual Result<Nothing> create(SDL_GPUDevice* device, vfs::FileSystem& shaders) = 0;
  // Releases every built pipeline.
  virtual void destroy() = 0;
  // Whether the pipelines read a texture from fragment sampler slot 0 whatever the format, so
  // a draw without a GPU texture cannot run through them.
  virtual bool samplesTexture() const { return false; }
  // Whether the filter takes the parameter value.
  virtual bool accepts(const Any* /*params*/) const { return false; }
  // Copies a parameter value the filter takes; anything else is ignored.
  virtual void setParams(const Any* /*params*/) {}
  // The pipeline for a blend flag and a texture format (0 none, 1 one 8-bit channel, 2 RGBA).
  virtual const SDLPipeline& pipeline(bool blend, std::uint32_t textureFormat) const = 0;
  // Pushes the vertex and fragment uniform blocks for one draw. textureSize is (0, 0) without
  // a texture.
  virtual void pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                            Vector2<int> textureSize, float contentScale) const = 0;

  void onPoolRelease() { destroy(); }

protected:
  // Loads one shader; a failure becomes `message` with the reader's error in its "{}".
  static Result<Nothing> loadShader(SDLShader& shader, SDL_GPUDevice* device, vfs::FileSystem& shaders,
                                    std::string_view name, std::uint32_t samplerCount, std::string_view message);
  // Creates a described pipeline; a failure becomes `message` with SDL's error in its "{}".
  static Result<Nothing> buildPipeline(SDLPipeline& pipeline, SDL_GPUDevice* device, std::string_view message);
  static void releasePipelines(std::span<SDLPipeline> pipelines);
  // One shader to read: its name, its sampler count and the message of its failure.
  struct ShaderRead {
    std::string_view name;
    std::uint32_t samplerCount;
    std::string_view message;
  };
  // Reads the two shaders in the order given (one ".vert", one ".frag"), then builds the
  // blended and the unblended variant with the 2D textured vertex layout into `pipelines`.
  static Result<Nothing> createBlendVariants(std::span<SDLPipeline, 2> pipelines, SDL_GPUDevice* device,
                                             vfs::FileSystem& shaders, const ShaderRead& first,
                                             const ShaderRead& second, std::string_view pipelineMessage);
  // The vertex block of every filter: the matrix, 64 bytes.
  static void pushMatrix(SDL_GPUCommandBuffer* commands, const Matrix4& mvp);
  // The matrix and the colour block (16 bytes): what the mesh and font filters push.
  static void pushMatrixAndColor(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color);
};

}  // namespace fyrne::gfx
