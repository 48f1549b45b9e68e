// One 1920 x 1080 offscreen frame of 2,000 rounded rectangles and 5,000 glyphs, recorded and
// rendered by the render context, against a bare SDL GPU program drawing the same 7,000 quads
// flat into a target of the same size with one draw. Both wait for the GPU each frame. Run
// under Xvfb with lavapipe, as the tests (VK_ICD_FILENAMES pointing at lvp_icd.x86_64.json,
// then xvfb-run -a build/benchmarks/fyrne_frame_benchmarks).

#include <benchmark/benchmark.h>

#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_init.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gfx/sdl/SDLRenderContext.h"
#include "support/Matrices.h"

namespace {

using namespace fyrne::gfx;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRectangles = 2000;
// The flat baseline draws this many quads; with only kRectangles distinct places, each place is
// covered three or four times.
constexpr int kQuads = 7000;

// Empty on purpose: it serves only as the template argument that names the module in bindModule.
struct CoreModuleTag {};

// Two opposite corners describe the quad: texture coordinates run from (0, 0) to (1, 1), and both
// corners are opaque white, so any colour has to come from the caller's draw state.
Mesh2D quadMesh(float x0, float y0, float x1, float y1) {
  Mesh2D mesh;
  mesh.addQuad({{x0, y0}, {0, 0}, {255, 255, 255, 255}}, {{x1, y1}, {1, 1}, {255, 255, 255, 255}});
  return mesh;
}

// Where rectangle i of the screen lies (a 50 x 40 grid of 36 x 24 cells).
Mesh2D rectangle(int i) {
  // Columns are 38 apart and rows 27, which leaves gaps of 2 and 3 between the 36 x 24 cells. Cell
  // 50 starts the second row at (0, 27); cell 1999 lies at (1862, 1053) and ends at (1898, 1077),
  // still inside 1920 x 1080.
  const float x = static_cast<float>(i % 50) * 38.0F;
  const float y = static_cast<float>(i / 50) * 27.0F;
  return quadMesh(x, y, x + 36, y + 24);
}

// The flat baseline: all quads in one buffer, one draw through the mesh filter's pipeline.
class FlatBaseline {
public:
  // Builds and uploads all geometry once, so that frame() only has to bind and draw. The device
  // and the filter are borrowed and must outlive this object.
  FlatBaseline(SDL_GPUDevice* device, const SDLFilter& filter) : m_device(device), m_filter(filter) {
    std::vector<Mesh2D::VertexType> vertices;
    std::vector<std::uint32_t> indices;
    for (int i = 0; i < kQuads; ++i) {
      // Quads from 2000 on wrap round to the first places: quad 6999 lies on rectangle 999, so
      // places 0 to 999 get four quads and the others three.
      const Mesh2D mesh = rectangle(i % kRectangles);
      // Taken before the insert below: a mesh's indices count from its own first vertex, so they
      // need the number of vertices already in the shared buffer added. Taken after it, they would
      // point past the mesh's own vertices.
      const auto base = static_cast<std::uint32_t>(vertices.size());
      vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
      for (const std::uint32_t index : mesh.indices) {
        indices.push_back(base + index);
      }
    }
    m_indexCount = static_cast<std::uint32_t>(indices.size());
    const auto vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(vertices[0]));
    const auto indexBytes = static_cast<std::uint32_t>(indices.size() * sizeof(indices[0]));
    m_vertices = makeBuffer(SDL_GPU_BUFFERUSAGE_VERTEX, vertexBytes);
    m_indices = makeBuffer(SDL_GPU_BUFFERUSAGE_INDEX, indexBytes);
    SDL_GPUTransferBufferCreateInfo transferInfo{};
    transferInfo.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    // One transfer buffer carries both arrays, the vertices first and the indices from offset
    // vertexBytes; the second memcpy and indexFrom must use that same offset.
    transferInfo.size = vertexBytes + indexBytes;
    SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(device, &transferInfo);
    auto* mapped = static_cast<std::uint8_t*>(SDL_MapGPUTransferBuffer(device, transfer, false));
    std::memcpy(mapped, vertices.data(), vertexBytes);
    std::memcpy(mapped + vertexBytes, indices.data(), indexBytes);
    // SDL wants the transfer buffer unmapped before upload commands that read from it are encoded.
    SDL_UnmapGPUTransferBuffer(device, transfer);
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    const SDL_GPUTransferBufferLocation vertexFrom{transfer, 0};
    const SDL_GPUBufferRegion vertexTo{m_vertices, 0, vertexBytes};
    SDL_UploadToGPUBuffer(copy, &vertexFrom, &vertexTo, false);
    const SDL_GPUTransferBufferLocation indexFrom{transfer, vertexBytes};
    const SDL_GPUBufferRegion indexTo{m_indices, 0, indexBytes};
    SDL_UploadToGPUBuffer(copy, &indexFrom, &indexTo, false);
    SDL_EndGPUCopyPass(copy);
    SDL_SubmitGPUCommandBuffer(commands);
    // Releasing right after the submit is allowed: SDL keeps the memory until the GPU has finished
    // with it.
    SDL_ReleaseGPUTransferBuffer(device, transfer);

    SDL_GPUTextureCreateInfo info{};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.width = kWidth;
    info.height = kHeight;
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    info.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    info.usage = SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    m_color = SDL_CreateGPUTexture(device, &info);
    // The same description is used again with only format and usage changed, so the depth-stencil
    // texture keeps the colour target's size.
    info.format = depthStencilFormat(device);
    info.usage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
    m_depthStencil = SDL_CreateGPUTexture(device, &info);
    // Lets the upload finish here, so that it does not run into the first timed frame.
    SDL_WaitForGPUIdle(device);
  }
  // The destructor releases raw GPU handles; a copy would release them a second time.
  FlatBaseline(const FlatBaseline&) = delete;
  FlatBaseline& operator=(const FlatBaseline&) = delete;
  // Needs a live device, so the object has to go before the backend that owns the device shuts
  // down.
  ~FlatBaseline() {
    SDL_ReleaseGPUBuffer(m_device, m_vertices);
    SDL_ReleaseGPUBuffer(m_device, m_indices);
    SDL_ReleaseGPUTexture(m_device, m_color);
    SDL_ReleaseGPUTexture(m_device, m_depthStencil);
  }

  // Records one pass with one indexed draw, submits it and blocks until the GPU is idle, so a
  // caller timing this call measures the rendering as well as the recording.
  void frame(const Matrix4& projection) {
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(m_device);
    SDL_GPUColorTargetInfo color{};
    color.texture = m_color;
    color.load_op = SDL_GPU_LOADOP_CLEAR;
    color.store_op = SDL_GPU_STOREOP_STORE;
    SDL_GPUDepthStencilTargetInfo depth{};
    depth.texture = m_depthStencil;
    // 1 is the far end of the depth range; the stencil clears to 0 through the zero-initialised
    // struct.
    depth.clear_depth = 1;
    depth.load_op = SDL_GPU_LOADOP_CLEAR;
    // Nothing reads depth or stencil after the pass, so only the colour is stored.
    depth.store_op = SDL_GPU_STOREOP_DONT_CARE;
    depth.stencil_load_op = SDL_GPU_LOADOP_CLEAR;
    depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &color, 1, &depth);
    m_filter.pipeline(true, 0).bind(pass);
    const SDL_GPUBufferBinding vertexBinding{m_vertices, 0};
    SDL_BindGPUVertexBuffers(pass, 0, &vertexBinding, 1);
    const SDL_GPUBufferBinding indexBinding{m_indices, 0};
    SDL_BindGPUIndexBuffer(pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_32BIT);
    // Uniform data applies to the draws recorded after it, so this must come before the draw call.
    m_filter.pushUniforms(commands, projection, {0.2F, 0.4F, 0.8F, 1}, {0, 0}, 1);
    SDL_DrawGPUIndexedPrimitives(pass, m_indexCount, 1, 0, 0, 0);
    SDL_EndGPURenderPass(pass);
    SDL_SubmitGPUCommandBuffer(commands);
    SDL_WaitForGPUIdle(m_device);
  }

private:
  SDL_GPUBuffer* makeBuffer(SDL_GPUBufferUsageFlags usage, std::uint32_t size) {
    SDL_GPUBufferCreateInfo info{};
    info.usage = usage;
    info.size = size;
    return SDL_CreateGPUBuffer(m_device, &info);
  }

  SDL_GPUDevice* m_device;
  // A reference, not a copy: the pipelines stay the backend's.
  const SDLFilter& m_filter;
  SDL_GPUBuffer* m_vertices = nullptr;
  SDL_GPUBuffer* m_indices = nullptr;
  SDL_GPUTexture* m_color = nullptr;
  SDL_GPUTexture* m_depthStencil = nullptr;
  std::uint32_t m_indexCount = 0;
};

void RoundedRectanglesAndText(benchmark::State& state) {
  // The type database is shared by the whole process; it is emptied and the value and filter
  // parameter types are registered before the backend registers a filter by its parameter type.
  fyrne::TypeDb::resetForTesting();
  fyrne::TypeDb::instance().bindModule<CoreModuleTag>(
      "core", [](fyrne::TypeDb& typeDb) { fyrne::core::registerValueTypes(typeDb); });
  registerFilterParamsTypes();
  if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  auto backend = std::make_shared<SDLRenderBackend>();
  if (auto initialized = backend->init(false); !initialized) {
    state.SkipWithError(std::string(initialized.error().message()).c_str());
    return;
  }
  std::ifstream in(FYRNE_BENCH_FONT_DEJAVU_SANS, std::ios::binary);
  const std::vector<std::uint8_t> fontBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto font = backend->loadFont(fontBytes);
  auto made = backend->createRenderContext(nullptr);
  if (!font || !made) {
    state.SkipWithError("font or context not made");
    return;
  }
  std::unique_ptr<RenderContext> owned = std::move(*made);
  // The reference form throws std::bad_cast if the backend made another kind of context. The
  // reference is valid only until owned is reset.
  auto& context = dynamic_cast<SDLRenderContext&>(*owned);
  context.setPixelSize({kWidth, kHeight});
  const std::uint32_t rounded = *backend->registerFilter(
      fyrne::makeAnonymousTypeId(typeid(RoundedRectFilterParams).name()));
  // The size repeats the 36 x 24 of rectangle(); change both together.
  RoundedRectFilterParams params;
  params.borderColor = {0.1F, 0.1F, 0.1F, 1};
  params.size = {36, 24};
  params.cornerRadii = {6, 6, 6, 6};
  params.borderWidths = {1, 1, 1, 1};
  std::vector<Mesh2D> rectangles;
  for (int i = 0; i < kRectangles; ++i) {
    rectangles.push_back(rectangle(i));
  }
  // 100 lines of 50 letters (no ligatures, no spaces): 5,000 glyphs.
  const std::string line = "Rendering0123456789abcdefghijkmnopqrstuvwxyzABCDE";

  // Runs in full in every timed frame: the parameters are boxed and set again for each rectangle,
  // though they are equal, so that cost is part of the measured time. The meshes themselves are
  // built once, outside it.
  const auto record = [&] {
    context.beginFrame();
    context.setColor({0.9F, 0.9F, 0.95F, 1});
    for (const Mesh2D& mesh : rectangles) {
      (void)context.setFilterParams(rounded, fyrne::Any(params));
      (void)context.drawFilteredMesh(mesh, fyrne::gfx::TextureRef{}, rounded);
    }
    context.setFont(*font);
    context.setFontSize(14);
    context.setColor({0, 0, 0, 1});
    for (int i = 0; i < 100; ++i) {
      // Lines are 10.8 apart, so the last one (i = 99) is placed at 1069.2, just inside the height
      // of 1080.
      context.setTransform(fyrne::gfx::testing::translation(4, static_cast<float>(i) * 10.8F));
      context.drawText(line);
    }
    // Drops the last text line's translation, so that it is not left set for the rectangles of the
    // next recording.
    context.setTransform(Matrix4::identity());
    context.endFrame();
  };
  // A first frame fills the glyph atlas.
  record();
  (void)context.renderFrame();
  // The warm-up frame must be off the GPU before timing starts.
  SDL_WaitForGPUIdle(backend->device());

  {
    // The enclosing block ends the baseline's life before the backend, whose device and filter it
    // uses, is shut down.
    FlatBaseline baseline(backend->device(), *backend->filter(backend->mesh2dFilterId()));
    // Maps pixels to clip space with y pointing down: (0, 0) goes to (-1, 1) and (1920, 1080) to
    // (1, -1).
    const Matrix4 projection = fyrne::gfx::testing::translation(0, 0) *
                               Matrix4{{2.0F / kWidth, 0, 0, 0, 0, -2.0F / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1}};
    fyrne::bench::RatioTimer timer(state);
    for (auto _ : state) {
      // The first callable is the measured side, the second the baseline. Both end by waiting for
      // the GPU, so neither leaves work that would be charged to the other.
      timer.run(
          [&] {
            record();
            if (auto rendered = context.renderFrame(); !rendered) {
              state.SkipWithError(std::string(rendered.error().message()).c_str());
            }
            SDL_WaitForGPUIdle(backend->device());
          },
          [&] { baseline.frame(projection); });
    }
    // Read outside the timed part. The baseline talks to the device directly, so its draw does not
    // go through this context.
    const RenderCounters& counters = context.renderCounters();
    state.counters["draws"] = counters.draws;
    state.counters["pipeline_binds"] = counters.pipelineBinds;
    state.counters["uniform_pushes"] = counters.uniformPushes;
    state.counters["uploaded_bytes"] = static_cast<double>(counters.uploadedBytes);
    state.counters["command_buffers"] = counters.commandBuffers;
  }
  // Teardown runs against the order of creation: the context, then the backend, then SDL's video
  // subsystem.
  owned->release();
  owned.reset();
  backend->shutdown();
  backend.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

// With manual time the library reports the time handed to it for each iteration, not that of the
// whole loop body, which also runs the baseline.
BENCHMARK(RoundedRectanglesAndText)->UseManualTime()->Unit(benchmark::kMillisecond);
