/*
 * Builds and selects the pipelines for plain meshes in 2D and 3D. Both filters run the same code;
 * a Kind record supplies the vertex shader names, the error messages and the choice of layout and
 * depth state. There is one pipeline for each pair of blend flag and texture format. create and
 * pipeline compute the index with the same formula, so the two must change together.
 */
#include "fyrne/gfx/sdl/SDLMeshFilter.h"

#include "fyrne/Assert.h"
#include "fyrne/gfx/sdl/SDLMesh2DFilter.h"
#include "fyrne/gfx/sdl/SDLMesh3DFilter.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

namespace {

// Fields are matched by position: the two vertex shaders, is3D, then the messages. Texture
// messages come with tex32 before tex8, the reverse of the format numbers.
constexpr SDLMeshFilter::Kind kMesh2D{"mesh2d_untextured.vert",
                                      "mesh2d_textured.vert",
                                      false,
                                      "Failed to create default filter untextured vertex shader: {}",
                                      "Failed to create default filter untextured fragment shader: {}",
                                      "Failed to create default filter textured vertex shader: {}",
                                      "Failed to create default filter tex32 fragment shader: {}",
                                      "Failed to create default filter tex8 fragment shader: {}",
                                      "Failed to create default filter pipeline: {}"};

constexpr SDLMeshFilter::Kind kMesh3D{"mesh3d_untextured.vert",
                                      "mesh3d_textured.vert",
                                      true,
                                      "Failed to create 3d filter untextured vertex shader: {}",
                                      "Failed to create 3d filter untextured fragment shader: {}",
                                      "Failed to create 3d filter textured vertex shader: {}",
                                      "Failed to create 3d filter tex32 fragment shader: {}",
                                      "Failed to create 3d filter tex8 fragment shader: {}",
                                      "Failed to create 3d filter pipeline: {}"};

}  // namespace

SDLMesh2DFilter::SDLMesh2DFilter() : SDLMeshFilter(kMesh2D) {}
SDLMesh3DFilter::SDLMesh3DFilter() : SDLMeshFilter(kMesh3D) {}

Result<Nothing> SDLMeshFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  // All five shaders are loaded before any pipeline is built, so a shader that fails to load
  // leaves m_pipelines as it was.
  SDLShader untexturedVertex;
  SDLShader untexturedFragment;
  SDLShader texturedVertex;
  SDLShader tex32Fragment;
  SDLShader tex8Fragment;
  const Kind& k = m_kind;
  if (auto r = loadShader(untexturedVertex, device, shaders, k.untexturedVertex, 0, k.untexturedVertexMessage); !r) {
    return r;
  }
  // The fragment shaders are the same for 2D and 3D; only their messages come from the Kind.
  if (auto r = loadShader(untexturedFragment, device, shaders, "default_untextured.frag", 0,
                          k.untexturedFragmentMessage);
      !r) {
    return r;
  }
  if (auto r = loadShader(texturedVertex, device, shaders, k.texturedVertex, 0, k.texturedVertexMessage); !r) {
    return r;
  }
  if (auto r = loadShader(tex32Fragment, device, shaders, "default_textured32.frag", 1, k.tex32FragmentMessage); !r) {
    return r;
  }
  if (auto r = loadShader(tex8Fragment, device, shaders, "default_textured8.frag", 1, k.tex8FragmentMessage); !r) {
    return r;
  }
  // Indexed by texture format: 0 is no texture, 1 is one channel, 2 is RGBA.
  const SDLShader* fragments[] = {&untexturedFragment, &tex8Fragment, &tex32Fragment};
  for (const bool blend : {false, true}) {
    for (std::uint32_t format = 0; format < 3; ++format) {
      // Gives 0 to 5, with blended pipelines at the odd places: blended RGBA is 1 + 2 * 2 = 5. In
      // filters made by createBlendVariants the blended pipeline is at 0 instead.
      SDLPipeline& pipeline = m_pipelines[(blend ? 1 : 0) + 2 * format];
      const bool textured = format != 0;
      pipeline.setFilterPreset(blend);
      // The vertex shader has to agree with the layout set below: both are textured or both are
      // not.
      pipeline.setShaders(textured ? texturedVertex : untexturedVertex, *fragments[format]);
      if (k.is3D) {
        pipeline.setLayout3D(textured);
        // Blended meshes are tested against the depth buffer but do not write to it, so they do
        // not hide what is drawn behind them later.
        pipeline.setDepth(SDL_GPU_COMPAREOP_LESS, !blend);
      } else {
        pipeline.setLayout2D(textured, true);
      }
      // Pipelines finished before a failure remain in m_pipelines until destroy.
      if (auto r = buildPipeline(pipeline, device, k.pipelineMessage); !r) {
        return r;
      }
    }
  }
  return {};
}

void SDLMeshFilter::destroy() { releasePipelines(m_pipelines); }

const SDLPipeline& SDLMeshFilter::pipeline(bool blend, std::uint32_t textureFormat) const {
  // Format 3 would give index 6 or 7, past the last pipeline that create builds.
  FYRNE_ASSERT(textureFormat < 3);
  return m_pipelines[(blend ? 1 : 0) + 2 * textureFormat];
}

// One colour block fits all three fragment shaders, so the push is the same for any pipeline
// chosen.
void SDLMeshFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                 Vector2<int>, float) const {
  pushMatrixAndColor(commands, mvp, color);
}

}  // namespace fyrne::gfx
