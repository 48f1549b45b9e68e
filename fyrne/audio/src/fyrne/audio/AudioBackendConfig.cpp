/*
 * Builds the default configuration: two channels on an output entry flagged as default, remaining
 * fields left at their initial values.
 */
#include "fyrne/audio/AudioBackendConfig.h"

namespace fyrne::audio {

AudioBackendConfig AudioBackendConfig::defaultConfig() {
  AudioBackendConfig config;
  AudioDeviceDetails output;
  output.isDefault = true;
  output.deviceType = AudioDeviceType::kAudioOutput;
  config.outputDevice = output;
  config.outputChannelCount = 2;
  return config;
}

}  // namespace fyrne::audio
