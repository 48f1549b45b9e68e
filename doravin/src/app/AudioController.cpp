/*
 * Borrows the audio module's back end and engine, makes sure the data root has audio settings and
 * keeps an observer on them. The module "audio" must be loaded before start, which checks this by
 * assertion. A settings change travels from the observer's signal to the handler, which only
 * empties the observer.
 */
#include "app/AudioController.h"

#include <utility>

#include "app/model/AudioSettings.h"
#include "fyrne/Assert.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/core/SingletonTag.h"

namespace qeth::app {

AudioController::AudioController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                                 TelemetryService* telemetry)
    : m_context(context), m_logger(std::move(logger)), m_telemetry(telemetry) {}

AudioController::~AudioController() { disconnect(); }

fyrne::Result<fyrne::Nothing> AudioController::start() {
  FYRNE_ASSERT(m_context.modules != nullptr && m_context.storage != nullptr);
  auto* audioModule =
      dynamic_cast<fyrne::audio::AudioModule*>(m_context.modules->find(fyrne::audio::AudioModule::kId));
  FYRNE_ASSERT(audioModule, "audioModule");
  m_backend = audioModule->getBackend();
  m_engine = audioModule->getEngine();
  FYRNE_ASSERT(m_backend != nullptr, "m_backend != nullptr");
  FYRNE_ASSERT(m_engine != nullptr, "m_engine != nullptr");

  fyrne::Storage& storage = *m_context.storage;
  const fyrne::EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  // Settings loaded with the user's data stay as they are.
  (void)storage.getOrAssign<model::AudioSettings>(root);

  // The earlier connection goes before the observer is set up again, so a second start does not
  // leave two handlers.
  m_settingsConnection.release();
  m_settingsObserver.setStorage(&storage);
  m_settingsObserver.connect(root, fyrne::typeInfo<model::AudioSettings>().id, fyrne::FieldId{0},
                             fyrne::ObserverScope::kSelf);
  // The signal holds a pointer to this object, which is why the class cannot be copied and the
  // destructor disconnects.
  m_settingsConnection = m_settingsObserver.onChange().connect<&AudioController::onSettingsChanged>(*this);
  return fyrne::Nothing{};
}

// The handler is detached first, so nothing the observer does while disconnecting can reach it.
// The back end and engine pointers stay set.
void AudioController::disconnect() {
  m_settingsConnection.release();
  m_settingsObserver.disconnect();
}

// The back end keeps its configuration: a change is taken off the observer and dropped.
void AudioController::onSettingsChanged() { m_settingsObserver.flush(); }

}  // namespace qeth::app
