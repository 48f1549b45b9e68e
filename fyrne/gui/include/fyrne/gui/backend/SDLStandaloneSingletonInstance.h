#pragma once

#include <memory>

#include "fyrne/gui/backend/SDLStandaloneInstance.h"
#include "fyrne/gui/backend/SingleInstanceChannel.h"

namespace fyrne::gui::backend {

// The host of an application that runs once per user. After the host's construction the
// application reads the channel's flag: first → the full start, its own AppStartEvent (not
// additional) queued, and every frame the channel's poll before the System's tick; later →
// startEventsOnly, then send of an additional AppStartEvent and the end, with failure when send
// reports the command line not taken.
class SDLStandaloneSingletonInstance : public SDLStandaloneInstance {
public:
  // `urlScheme` may be null, which skips the scheme's registration.
  SDLStandaloneSingletonInstance(const char* appId, const char* urlScheme);
  // The channel goes before the host part.
  ~SDLStandaloneSingletonInstance() override;

  SingleInstanceChannel& channel() noexcept { return *m_channel; }

private:
  std::unique_ptr<SingleInstanceChannel> m_channel;
};

}  // namespace fyrne::gui::backend
