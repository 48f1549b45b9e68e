#pragma once

#include <memory>

#include "fyrne/Result.h"
#include "fyrne/Signal.h"
#include "fyrne/SystemContext.h"
#include "fyrne/UpdateObserver.h"

namespace spdlog {
class logger;
}

namespace fyrne::audio {
class AudioBackend;
class AudioEngine;
}  // namespace fyrne::audio

namespace qeth::app {

class TelemetryService;

// The application's link to the module "audio": keeps its device back end and sound engine at
// hand and makes sure the data root carries AudioSettings. Changes of the settings are watched
// but not applied to the back end. Main thread only; the module "audio" outlives it.
class AudioController {
public:
  AudioController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                  TelemetryService* telemetry);
  AudioController(const AudioController&) = delete;
  AudioController& operator=(const AudioController&) = delete;
  ~AudioController();

  // Takes the module's back end and engine (both must exist), adds the default AudioSettings to
  // the data root when it has none and watches it.
  fyrne::Result<fyrne::Nothing> start();
  // Stops watching the settings.
  void disconnect();

  // Null before start.
  fyrne::audio::AudioBackend* backend() const noexcept { return m_backend; }
  fyrne::audio::AudioEngine* engine() const noexcept { return m_engine; }
  fyrne::UpdateObserver& settingsObserver() noexcept { return m_settingsObserver; }

private:
  void onSettingsChanged();

  fyrne::SystemContext m_context;
  std::shared_ptr<spdlog::logger> m_logger;
  [[maybe_unused]] TelemetryService* m_telemetry;
  fyrne::audio::AudioBackend* m_backend = nullptr;  // owned by the module "audio"
  fyrne::audio::AudioEngine* m_engine = nullptr;    // owned by the module "audio"
  fyrne::UpdateObserver m_settingsObserver;
  fyrne::ScopedConnection m_settingsConnection;
};

}  // namespace qeth::app
