#pragma once

// Forward declarations of the audio module, so headers can name these types without including
// each other.

#include <cstdint>

namespace fyrne::audio {

enum class AudioChannelLayout : std::uint32_t;
enum class AudioDeviceType : std::uint32_t;
enum class AudioFileType : std::uint32_t;
enum class AudioSampleType : std::uint32_t;

struct AudioBackendConfig;
struct AudioDeviceDetails;
struct AudioFileDetails;
struct AudioFileMetaData;
struct AudioFilePeakData;
struct AudioFileUCSData;

}  // namespace fyrne::audio
