#pragma once

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/detail/Pool.h"

namespace fyrne::gfx {

class SDLRenderBackend;

// A GPU filter of the back end's filter pool with its parameter record. This base builds no
// pipelines; drawing filters derive from it and build theirs in update.
class SDLFilter : public fyrne::detail::BasicPoolable<SDLFilter> {
public:
  explicit SDLFilter(Any params = {}) : m_params(std::move(params)) {}
  virtual ~SDLFilter() = default;

  // Sets up or updates the filter's GPU objects on the back end's device.
  virtual Result<Nothing> update(SDLRenderBackend&) { return {}; }
  // Releases the filter's GPU objects.
  virtual void release() {}
  void onPoolRelease() { release(); }

  const Any& params() const noexcept { return m_params; }

private:
  Any m_params;
};

}  // namespace fyrne::gfx
