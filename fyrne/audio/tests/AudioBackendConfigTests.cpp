/*
 * Pins down the default audio backend configuration and how configurations compare. One test reads
 * each field of defaultConfig(), the other changes copies of it and expects each copy to differ
 * from the default.
 */
#include "fyrne/audio/AudioBackendConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace fyrne::audio {
namespace {

// Unlike the default output device, this one has a nonzero id, a name and isPhysical set.
AudioDeviceDetails microphone() {
  AudioDeviceDetails device;
  device.id = 7;
  device.name = "Mic";
  device.isPhysical = true;
  device.deviceType = AudioDeviceType::kAudioInput;
  return device;
}

TEST(AudioBackendConfigTest, DefaultConfigHasOnlyTheDefaultOutputWithTwoChannels) {
  const AudioBackendConfig config = AudioBackendConfig::defaultConfig();
  EXPECT_FALSE(config.inputDevice.has_value());
  // This has to be an ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(config.outputDevice.has_value());
  EXPECT_EQ(config.outputDevice->id, 0U);
  EXPECT_EQ(config.outputDevice->name, "");
  EXPECT_TRUE(config.outputDevice->isDefault);
  EXPECT_FALSE(config.outputDevice->isPhysical);
  EXPECT_EQ(config.outputDevice->deviceType, AudioDeviceType::kAudioOutput);
  EXPECT_EQ(config.sampleRate, 0U);
  EXPECT_EQ(config.bufferSize, 0U);
  EXPECT_EQ(config.inputChannelCount, 0U);
  EXPECT_EQ(config.outputChannelCount, 2U);
}

TEST(AudioBackendConfigTest, EqualityFollowsDevicesAndNumbers) {
  EXPECT_EQ(AudioBackendConfig::defaultConfig(), AudioBackendConfig::defaultConfig());
  EXPECT_NE(AudioBackendConfig::defaultConfig(), AudioBackendConfig{}) << "an absent output differs from a present one";

  AudioBackendConfig withInput = AudioBackendConfig::defaultConfig();
  withInput.inputDevice = microphone();
  EXPECT_NE(withInput, AudioBackendConfig::defaultConfig());
  // With the input gone again the two must be equal, so only the device made the difference.
  withInput.inputDevice.reset();
  EXPECT_EQ(withInput, AudioBackendConfig::defaultConfig());

  struct Case {
    const char* change;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*apply)(AudioBackendConfig&);
  };
  const Case cases[] = {
      {"output name", [](AudioBackendConfig& c) { c.outputDevice->name = "Speakers"; }},
      {"output id", [](AudioBackendConfig& c) { c.outputDevice->id = 3; }},
      {"output device type", [](AudioBackendConfig& c) { c.outputDevice->deviceType = AudioDeviceType::kUnknown; }},
      {"sample rate", [](AudioBackendConfig& c) { c.sampleRate = 48000; }},
      {"buffer size", [](AudioBackendConfig& c) { c.bufferSize = 256; }},
      {"input channels", [](AudioBackendConfig& c) { c.inputChannelCount = 1; }},
      {"output channels", [](AudioBackendConfig& c) { c.outputChannelCount = 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each case starts from a new default, so changes never add up and a failure points at one
    // field. The output cases dereference outputDevice unchecked, relying on the default having
    // one.
    AudioBackendConfig changed = AudioBackendConfig::defaultConfig();
    c.apply(changed);
    EXPECT_NE(changed, AudioBackendConfig::defaultConfig());
  }
}

}  // namespace
}  // namespace fyrne::audio
