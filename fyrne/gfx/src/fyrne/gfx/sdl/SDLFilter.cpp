/*
 * Holds the steps that the filters share: loading shaders, building and releasing pipelines, and
 * pushing uniforms. Failures come back as errors whose text is the caller's message with the cause
 * put in. Uniform slot 0 of the vertex stage carries the matrix, slot 0 of the fragment stage the
 * filter's own block.
 */
#include "fyrne/gfx/sdl/SDLFilter.h"

#include <fmt/format.h>

#include "fyrne/gfx/sdl/FilterUniforms.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

Result<Nothing> SDLFilter::loadShader(SDLShader& shader, SDL_GPUDevice* device, vfs::FileSystem& shaders,
                                      std::string_view name, std::uint32_t samplerCount, std::string_view message) {
  // Every shader of the set takes one uniform buffer.
  if (auto loaded = shader.load(device, shaders, name, samplerCount, 1); !loaded) {
    // The message is known only at run time, so fmt cannot check it while compiling. It needs a
    // single {} for the cause.
    return Error(fmt::format(fmt::runtime(message), loaded.error().message()));
  }
  return {};
}

Result<Nothing> SDLFilter::buildPipeline(SDLPipeline& pipeline, SDL_GPUDevice* device, std::string_view message) {
  if (auto made = pipeline.create(device); !made) {
    return Error(fmt::format(fmt::runtime(message), made.error().message()));
  }
  return {};
}

void SDLFilter::releasePipelines(std::span<SDLPipeline> pipelines) {
  for (SDLPipeline& pipeline : pipelines) {
    pipeline.release();
  }
}

void SDLFilter::pushMatrix(SDL_GPUCommandBuffer* commands, const Matrix4& mvp) {
  // 16 floats of 4 bytes, the size of a mat4 in the shader.
  static_assert(sizeof(mvp.elements) == 64);
  SDL_PushGPUVertexUniformData(commands, 0, mvp.elements.data(), sizeof(mvp.elements));
}

// Takes the two shaders in either order and loads them in the order given, so the caller decides
// which failure is reported first. A pipeline built before a failure stays in the span until
// releasePipelines.
Result<Nothing> SDLFilter::createBlendVariants(std::span<SDLPipeline, 2> pipelines, SDL_GPUDevice* device,
                                               vfs::FileSystem& shaders, const ShaderRead& first,
                                               const ShaderRead& second, std::string_view pipelineMessage) {
  SDLShader shaderPair[2];
  const ShaderRead* reads[] = {&first, &second};
  for (std::size_t i = 0; i < 2; ++i) {
    if (auto r = loadShader(shaderPair[i], device, shaders, reads[i]->name, reads[i]->samplerCount, reads[i]->message);
        !r) {
      return r;
    }
  }
  // Only the first name is tested, so the pair must be one vertex and one fragment shader, and the
  // vertex shader's name must end in ".vert".
  const bool vertexFirst = first.name.ends_with(".vert");
  const SDLShader& vertex = shaderPair[vertexFirst ? 0 : 1];
  const SDLShader& fragment = shaderPair[vertexFirst ? 1 : 0];
  for (const bool blend : {true, false}) {
    // The blended pipeline goes to index 0, where SDLBlendVariantFilter::pipeline looks for it.
    SDLPipeline& pipeline = pipelines[blend ? 0 : 1];
    pipeline.setFilterPreset(blend);
    pipeline.setShaders(vertex, fragment);
    pipeline.setLayout2D(true, true);
    if (auto r = buildPipeline(pipeline, device, pipelineMessage); !r) {
      return r;
    }
  }
  return {};
}

void SDLFilter::pushMatrixAndColor(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color) {
  pushMatrix(commands, mvp);
  const ColorUniforms block = makeColorUniforms(color);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

}  // namespace fyrne::gfx
