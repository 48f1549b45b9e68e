#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

// One loaded font of a back end's font list. Holds the back end, so the back end outlives it.
class FontEntry {
public:
  explicit FontEntry(std::shared_ptr<RenderBackend> backend) : m_backend(std::move(backend)) {}

  RenderBackend& backend() const noexcept { return *m_backend; }
  // Names of the font's named instances, in the font's order.
  std::vector<std::string> styleNames;

private:
  std::shared_ptr<RenderBackend> m_backend;
};

}  // namespace fyrne::gfx::detail
