/*
 * Turns the user's choice of audio system into a list of library names, then turns that list into
 * a back end. An empty list is the shared signal between the two functions: it means the library's
 * own default order, not "no audio".
 */
#include "app/AudioBackendChoice.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/logger.h>

#include <array>
#include <string>

#include "fyrne/audio/MiniAudioBackend.h"

namespace qeth::app {
namespace {

struct Driver {
  std::string_view variable;  // as users write it
  std::string_view library;   // as the audio library names it
};

constexpr std::array<Driver, 4> kDrivers{{
    {"pulseaudio", "PulseAudio"},
    {"alsa", "ALSA"},
    {"jack", "JACK"},
    {"null", "Null"},
}};

constexpr std::string_view kNullBackend = "Null";

}  // namespace

// With "alsa" the result is the single entry "ALSA". The comparison is exact, so "Alsa" matches
// nothing and ends in the warning. The returned views point into the constant table and stay valid
// after the call.
std::vector<std::string_view> audioBackendNames(const char* driver, spdlog::logger& logger) {
  // Comes before the loop because comparing a string view with a null pointer is undefined.
  if (driver == nullptr || *driver == '\0') {
    return {};
  }
  for (const Driver& known : kDrivers) {
    if (known.variable == driver) {
      return {known.library};
    }
  }
  logger.warn("Unknown audio driver \"{}\" in {}; using the default list", driver, kAudioDriverVariable);
  return {};
}

std::unique_ptr<fyrne::audio::AudioBackend> createAudioBackend(std::span<const std::string_view> names,
                                                               spdlog::logger& logger) {
  std::unique_ptr<fyrne::audio::AudioBackend> backend =
      names.empty() ? fyrne::audio::MiniAudioBackend::create() : fyrne::audio::MiniAudioBackend::create(names);
  if (backend != nullptr) {
    return backend;
  }
  // Names what was tried for the warning: "ALSA" for a chosen driver, "default list" when no names
  // were given.
  std::string tried = names.empty() ? std::string("default list") : fmt::format("{}", fmt::join(names, ", "));
  logger.warn("No audio output available ({}); previews play silently", tried);
  const std::array<std::string_view, 1> null{kNullBackend};
  return fyrne::audio::MiniAudioBackend::create(null);
}

}  // namespace qeth::app
