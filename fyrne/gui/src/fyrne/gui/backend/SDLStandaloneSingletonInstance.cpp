#include "fyrne/gui/backend/SDLStandaloneSingletonInstance.h"

// The host part's members, which its inline destructor destroys.
#include "fyrne/System.h"
#include "fyrne/gui/backend/SDLGuiBackend.h"

namespace fyrne::gui::backend {

SDLStandaloneSingletonInstance::SDLStandaloneSingletonInstance(const char* appId, const char* urlScheme)
    : m_channel(std::make_unique<SingleInstanceChannel>(appId, urlScheme)) {}

SDLStandaloneSingletonInstance::~SDLStandaloneSingletonInstance() { m_channel.reset(); }

}  // namespace fyrne::gui::backend
