/*
 * Answers the action with the platform name that SDL reports.
 */
#include "fyrne/gui/actions/GetPlatform.h"

#include <SDL3/SDL_platform.h>

namespace fyrne::gui::actions {

std::string GetPlatform::operator()(ActionContext&) const { return SDL_GetPlatform(); }

}  // namespace fyrne::gui::actions
