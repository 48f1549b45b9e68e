#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "fyrne/Any.h"

#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/DummyRenderContext.h"

namespace fyrne::gfx::testing {

// A drawing context without a device: the content scale and colour are set by the test, the
// state stack saves colour and transform, and every mesh drawn is logged with the colour current
// at the time; filtered draws also with the filter's parameters last set, and stencil clips
// pushed with their triangles' positions. The back end must outlive the context.
class RecordingRenderContext final : public DummyRenderContext {
public:
  enum class DrawKind { kGlyphMesh, kMesh, kFilteredMesh, kStencilClip };
  struct Draw {
    DrawKind kind = DrawKind::kMesh;
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
    TextureRef texture;
    Color4<float> color;
    std::vector<Vector2<float>> positions;
    Matrix4 transform = Matrix4::identity();
    // Filtered draws: the filter and its parameters last set (empty when none were).
    std::uint32_t filter = 0;
    Any params;
  };

  explicit RecordingRenderContext(RenderBackend& backend) : m_backend(backend) {}

  RenderBackend& backend() const override { return m_backend; }
  float contentScale() const override { return m_scale; }
  // The time between frames that the context reports, in seconds; 0 until set.
  double frameTime() const override { return m_frameTime; }
  void setFrameTime(double seconds) noexcept { m_frameTime = seconds; }
  void setContentScale(float scale) override { m_scale = scale; }
  void setColor(Color4<float> color) override { m_state.color = color; }
  Color4<float> color() const override { return m_state.color; }
  void pushState() override { m_stack.push_back(m_state); }
  void popState() override {
    if (!m_stack.empty()) {
      m_state = m_stack.back();
      m_stack.pop_back();
    }
  }
  Result<Nothing> drawGlyphMesh(const GlyphMeshRef& mesh, TextureRef texture) override {
    record(DrawKind::kGlyphMesh, mesh, texture);
    return {};
  }
  Result<Nothing> drawMesh(const Mesh2DRef& mesh, TextureRef texture) override {
    record(DrawKind::kMesh, mesh, texture);
    return {};
  }
  Result<Nothing> setFilterParams(std::uint32_t filterId, Any params) override {
    m_params[filterId] = std::move(params);
    return {};
  }
  Result<Nothing> drawFilteredMesh(const Mesh2DRef& mesh, TextureRef texture, std::uint32_t filterId) override {
    record(DrawKind::kFilteredMesh, mesh, texture);
    m_draws.back().filter = filterId;
    if (auto it = m_params.find(filterId); it != m_params.end()) {
      m_draws.back().params = it->second;
    }
    return {};
  }
  Result<Nothing> pushStencilClip(const Mesh2DRef& mesh, bool) override {
    record(DrawKind::kStencilClip, mesh, TextureRef{});
    return {};
  }
  void setTransform(const Matrix4& m) override { m_state.transform = m; }
  Matrix4 currentTransform() const override { return m_state.transform; }
  Matrix4 transform(const Matrix4& m) override {
    m_state.transform = m_state.transform.multiplyLeft(m);
    return m_state.transform;
  }

  std::size_t stackDepth() const noexcept { return m_stack.size(); }
  // The draws logged so far, and forgets them.
  std::vector<Draw> takeDraws() { return std::exchange(m_draws, {}); }

private:
  struct State {
    Color4<float> color{1, 1, 1, 1};
    Matrix4 transform = Matrix4::identity();
  };

  template <typename MeshT>
  void record(DrawKind kind, const MeshT& mesh, TextureRef texture) {
    Draw draw;
    draw.kind = kind;
    draw.vertexCount = static_cast<std::size_t>(mesh.vertexCount);
    draw.indexCount = static_cast<std::size_t>(mesh.indexCount);
    draw.texture = texture;
    draw.color = m_state.color;
    draw.transform = m_state.transform;
    for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
      draw.positions.push_back(mesh.vertices[i].position);
    }
    m_draws.push_back(std::move(draw));
  }

  RenderBackend& m_backend;
  float m_scale = 1.0F;
  double m_frameTime = 0.0;
  State m_state;
  std::vector<State> m_stack;
  std::vector<Draw> m_draws;
  std::map<std::uint32_t, Any> m_params;
};

}  // namespace fyrne::gfx::testing
