#pragma once

// Forward declarations of the audio module, so headers can name these types without including
// each other.

#include <cstdint>

namespace fyrne::audio {

enum class AudioBackendStatus : std::uint32_t;
enum class AudioChannelLayout : std::uint32_t;
enum class AudioDeviceType : std::uint32_t;
enum class AudioFileType : std::uint32_t;
enum class AudioSampleType : std::uint32_t;
enum class SoundLoadStrategy : std::uint32_t;

struct AudioBackendConfig;
struct AudioDeviceDetails;
struct AudioFileDetails;
struct AudioFileMetaData;
struct AudioFilePeakData;
struct AudioFileUCSData;
struct SoundState;

class Sound;
class SoundSource;

}  // namespace fyrne::audio

namespace fyrne::audio::actions {

struct CreateAudioFilePeakData;
struct CreateSound;
struct CreateSoundSource;
struct GetBackendConfig;
struct GetBackendStatus;
struct SetBackendConfig;

}  // namespace fyrne::audio::actions
