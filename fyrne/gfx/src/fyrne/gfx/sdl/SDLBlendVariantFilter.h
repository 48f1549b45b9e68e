#pragma once

#include <array>

#include "fyrne/gfx/sdl/SDLFilter.h"

namespace fyrne::gfx {

// A filter with parameters and two pipelines that differ only in blending: the blended one
// first, then the unblended one. The texture format does not matter. It takes a Params value
// or an engaged optional of it.
template <typename Params>
class SDLBlendVariantFilter : public SDLFilter {
public:
  void destroy() override { releasePipelines(m_pipelines); }
  const SDLPipeline& pipeline(bool blend, std::uint32_t) const override { return m_pipelines[blend ? 0 : 1]; }
  bool accepts(const Any* params) const override { return Any::tryGet<Params>(params) != nullptr; }
  void setParams(const Any* params) override {
    if (const Params* value = Any::tryGet<Params>(params); value != nullptr) {
      m_params = *value;
    }
  }

  const Params& params() const noexcept { return m_params; }

protected:
  std::array<SDLPipeline, 2> m_pipelines;
  Params m_params;
};

}  // namespace fyrne::gfx
