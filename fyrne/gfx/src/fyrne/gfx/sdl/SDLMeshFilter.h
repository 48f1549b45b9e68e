#pragma once

#include <array>

#include "fyrne/gfx/sdl/SDLFilter.h"

namespace fyrne::gfx {

// The common body of the 2D and 3D mesh filters: six pipelines, for blend 0 and 1 and texture
// format 0 (untextured), 1 (one channel) and 2 (RGBA), at index blend + 2 x format. No
// parameters.
class SDLMeshFilter : public SDLFilter {
public:
  Result<Nothing> create(SDL_GPUDevice* device, vfs::FileSystem& shaders) override;
  void destroy() override;
  const SDLPipeline& pipeline(bool blend, std::uint32_t textureFormat) const override;
  void pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                    Vector2<int> textureSize, float contentScale) const override;

  // The shader names and messages of one kind of mesh. The 3D kind tests depth (LESS) and
  // writes it in its unblended variants only.
  struct Kind {
    const char* untexturedVertex;
    const char* texturedVertex;
    bool is3D;
    const char* untexturedVertexMessage;
    const char* untexturedFragmentMessage;
    const char* texturedVertexMessage;
    const char* tex32FragmentMessage;
    const char* tex8FragmentMessage;
    const char* pipelineMessage;
  };

protected:
  explicit SDLMeshFilter(const Kind& kind) : m_kind(kind) {}

private:
  const Kind& m_kind;
  std::array<SDLPipeline, 6> m_pipelines;
};

}  // namespace fyrne::gfx
