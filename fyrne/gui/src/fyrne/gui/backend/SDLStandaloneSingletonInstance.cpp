#include "fyrne/gui/backend/SDLStandaloneSingletonInstance.h"

namespace fyrne::gui::backend {

SDLStandaloneSingletonInstance::SDLStandaloneSingletonInstance(const char* appId, const char* urlScheme)
    : m_channel(std::make_unique<SingleInstanceChannel>(appId, urlScheme)) {}

SDLStandaloneSingletonInstance::~SDLStandaloneSingletonInstance() { m_channel.reset(); }

}  // namespace fyrne::gui::backend
