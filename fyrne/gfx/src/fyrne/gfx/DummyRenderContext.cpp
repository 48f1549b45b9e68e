/*
 * Defines the defaulted constructor and destructor out of line; neither adds any work.
 */
#include "fyrne/gfx/DummyRenderContext.h"

namespace fyrne::gfx {

DummyRenderContext::DummyRenderContext() = default;

DummyRenderContext::~DummyRenderContext() = default;

}  // namespace fyrne::gfx
