/*
 * Gives each back end its own m_lifetime marker when it is constructed.
 */
#include "fyrne/gfx/RenderBackend.h"

namespace fyrne::gfx {

RenderBackend::RenderBackend() : m_lifetime(std::make_shared<char>()) {}

RenderBackend::~RenderBackend() = default;

}  // namespace fyrne::gfx
