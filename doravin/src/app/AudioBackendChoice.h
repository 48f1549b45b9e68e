#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace fyrne::audio {
class AudioBackend;
}

namespace qeth::app {

// The environment variable that picks one audio system: "pulseaudio", "alsa", "jack" or "null".
inline constexpr const char* kAudioDriverVariable = "DORAVIN_AUDIO_DRIVER";

// The audio systems to try, in the library's names: the one `driver` names, or the library's
// default list (empty) when `driver` is null or empty; an unknown name gives one warning on
// `logger` and the default list.
std::vector<std::string_view> audioBackendNames(const char* driver, spdlog::logger& logger);

// A back end over `names` (empty: the library's default list). When none of them can be used
// (a chosen driver whose library is missing), the null back end with the warning "No audio
// output available (...); previews play silently", so the machine's sound set-up never stops
// the program.
std::unique_ptr<fyrne::audio::AudioBackend> createAudioBackend(std::span<const std::string_view> names,
                                                               spdlog::logger& logger);

}  // namespace qeth::app
