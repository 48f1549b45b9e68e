#include "fyrne/audio/detail/AudioFilePropertyReader.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <istream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "fyrne/Array.h"
#include "fyrne/Path.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/audio/AudioChannelLayouts.h"
#include "fyrne/audio/AudioChannelType.h"
#include "fyrne/audio/UcsFileName.h"
#include "fyrne/audio/detail/AudioMetaDataAssembly.h"
#include "fyrne/audio/detail/RiffStructure.h"
#include "fyrne/audio/detail/WavMetadataChunks.h"

namespace fyrne::audio::detail {

namespace {

// The container of a libsndfile format, or kUnknown for a container the reader refuses.
AudioFileType fileTypeOf(int format) noexcept {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      return AudioFileType::kWav;
    case SF_FORMAT_FLAC:
      return AudioFileType::kFlac;
    case SF_FORMAT_OGG:
      // Ogg Opus and other Ogg codecs are not accepted.
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS ? AudioFileType::kOgg : AudioFileType::kUnknown;
    case SF_FORMAT_MPEG:
      return AudioFileType::kMp3;
    default:
      return AudioFileType::kUnknown;
  }
}

struct SampleFormat {
  AudioSampleType type = AudioSampleType::kUnknown;
  unsigned int bits = 0;
};

// Compressed subtypes (Vorbis, MPEG layers, ...) have no fixed sample format.
SampleFormat sampleFormatOf(int format) noexcept {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return {AudioSampleType::kInt, 8};
    case SF_FORMAT_PCM_16:
      return {AudioSampleType::kInt, 16};
    case SF_FORMAT_PCM_24:
      return {AudioSampleType::kInt, 24};
    case SF_FORMAT_PCM_32:
      return {AudioSampleType::kInt, 32};
    case SF_FORMAT_FLOAT:
      return {AudioSampleType::kFloat, 32};
    case SF_FORMAT_DOUBLE:
      return {AudioSampleType::kFloat, 64};
    default:
      return {};
  }
}

// The position of a libsndfile channel-map entry; none for mono and ambisonic entries.
std::optional<AudioChannelType> channelTypeOf(int position) noexcept {
  using enum AudioChannelType;
  switch (position) {
    case SF_CHANNEL_MAP_INVALID:
      return kUnknown;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
      return kFrontLeft;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
      return kFrontRight;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return kFrontCenter;
    case SF_CHANNEL_MAP_LFE:
      return kLFE;
    case SF_CHANNEL_MAP_REAR_LEFT:
      return kBackLeft;
    case SF_CHANNEL_MAP_REAR_RIGHT:
      return kBackRight;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
      return kFrontLeftCenter;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
      return kFrontRightCenter;
    case SF_CHANNEL_MAP_REAR_CENTER:
      return kBackCenter;
    case SF_CHANNEL_MAP_SIDE_LEFT:
      return kSideLeft;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return kSideRight;
    case SF_CHANNEL_MAP_TOP_CENTER:
      return kTopCenter;
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
      return kTopFrontLeft;
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
      return kTopFrontCenter;
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
      return kTopFrontRight;
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
      return kTopBackLeft;
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
      return kTopBackCenter;
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
      return kTopBackRight;
    default:
      return std::nullopt;
  }
}

// 5.0 and 5.1 files commonly mark their surround pair as back channels; they count as the side
// channels of those layouts.
void readRearPairAsSides(Array<AudioChannelType>& channels) {
  using enum AudioChannelType;
  const Array<AudioChannelType> rear50{kFrontLeft, kFrontRight, kFrontCenter, kBackLeft, kBackRight};
  const Array<AudioChannelType> rear51{kFrontLeft, kFrontRight, kFrontCenter, kLFE, kBackLeft, kBackRight};
  if (channels == rear50 || channels == rear51) {
    channels[channels.size() - 2] = kSideLeft;
    channels[channels.size() - 1] = kSideRight;
  }
}

// libsndfile's virtual I/O over a seekable input stream. The position is kept here because a
// stream that hit its end reports none until it is cleared. Once `abandoned` is set (the parse
// was given up while the library still ran) the stream is left alone and every call fails.
struct StreamIo {
  std::istream* stream = nullptr;
  sf_count_t length = 0;
  sf_count_t position = 0;
  std::atomic<bool> abandoned = false;

  static StreamIo& of(void* data) { return *static_cast<StreamIo*>(data); }

  static sf_count_t getLength(void* data) { return of(data).length; }

  static sf_count_t seek(sf_count_t offset, int whence, void* data) {
    StreamIo& io = of(data);
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
      target += io.position;
    } else if (whence == SEEK_END) {
      target += io.length;
    }
    if (target < 0 || io.abandoned) {
      return -1;
    }
    io.stream->clear();
    if (!io.stream->seekg(static_cast<std::streamoff>(target))) {
      return -1;
    }
    io.position = target;
    return target;
  }

  static sf_count_t read(void* buffer, sf_count_t count, void* data) {
    StreamIo& io = of(data);
    if (count <= 0 || io.abandoned) {
      return 0;
    }
    io.stream->read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const sf_count_t got = io.stream->gcount();
    io.position += got;
    if (!*io.stream) {
      io.stream->clear();
    }
    return got;
  }

  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }

  static sf_count_t tell(void* data) { return of(data).position; }
};

// How often a waiting open asks whether to go on waiting.
constexpr std::chrono::milliseconds kParseWaitStep{20};

}  // namespace

// An open libsndfile handle with the stream it reads and the glue between them. Shared with
// the thread that parses the headers, which may outlive the reader when the parse is given up.
struct AudioFilePropertyReader::SoundFile {
  vfs::File file;
  std::unique_ptr<std::istream> stream;
  StreamIo io;
  SF_INFO info{};
  SNDFILE* handle = nullptr;
  AudioFileType fileType = AudioFileType::kUnknown;

  std::mutex mutex;
  std::condition_variable opened;
  // Set under the mutex when open() has ended, with its result.
  std::optional<Result<Nothing>> result;

  explicit SoundFile(vfs::File source) : file(std::move(source)) {}
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  ~SoundFile() {
    if (handle != nullptr) {
      sf_close(handle);
    }
  }

  // Opens the stream, checks a RIFF file's chunks and lets libsndfile parse the headers.
  Result<Nothing> open() {
    stream = file.adapter().openInputStream();
    if (!stream) {
      return "Could not open file for reading";
    }
    if (!*stream) {
      return "Could not open input stream";
    }
    // libsndfile's own chunk parsers are not handed a RIFF file whose chunks overrun their parents.
    if (Result<Nothing> structure = checkRiffStructure(*stream); !structure) {
      return Error("Damaged audio file {}: {}", redactedPath(file.path()), structure.error().message());
    }
    io.stream = stream.get();
    stream->clear();
    if (stream->seekg(0, std::ios::end)) {
      io.length = std::max<sf_count_t>(stream->tellg(), 0);
    }
    stream->clear();
    stream->seekg(0);
    SF_VIRTUAL_IO callbacks{&StreamIo::getLength, &StreamIo::seek, &StreamIo::read, &StreamIo::write, &StreamIo::tell};
    handle = sf_open_virtual(&callbacks, SFM_READ, &info, &io);
    if (handle != nullptr) {
      fileType = fileTypeOf(info.format);
    }
    if (handle == nullptr || fileType == AudioFileType::kUnknown) {
      return Error("Failed to create input stream reader for {}", redactedPath(file.path()));
    }
    return Nothing{};
  }

  // open() on this thread, its result kept for the thread that waits.
  void openForWaiter() {
    Result<Nothing> outcome = open();
    std::lock_guard guard(mutex);
    result = std::move(outcome);
    opened.notify_all();
  }

  // The speaker positions libsndfile reports; for two channels without a map the WAV and FLAC
  // convention of front left and front right, otherwise none.
  Array<AudioChannelType> channelPositions() const {
    Array<AudioChannelType> channels;
    std::vector<int> map(static_cast<std::size_t>(std::max(info.channels, 0)));
    const int bytes = static_cast<int>(map.size() * sizeof(int));
    if (!map.empty() && sf_command(handle, SFC_GET_CHANNEL_MAP_INFO, map.data(), bytes) == SF_TRUE) {
      for (int position : map) {
        if (const std::optional<AudioChannelType> type = channelTypeOf(position)) {
          channels.push_back(*type);
        }
      }
    } else if (info.channels == 2) {
      channels = {AudioChannelType::kFrontLeft, AudioChannelType::kFrontRight};
    }
    readRearPairAsSides(channels);
    return channels;
  }
};

AudioFilePropertyReader::AudioFilePropertyReader() = default;
AudioFilePropertyReader::~AudioFilePropertyReader() = default;

Result<Nothing> AudioFilePropertyReader::open(const vfs::File& file, const std::function<bool()>& keepWaiting) {
  close();
  m_file = file;
  auto sound = std::make_shared<SoundFile>(file);
  Result<Nothing> opened = Nothing{};
  if (!keepWaiting) {
    opened = sound->open();
  } else {
    // The file is opened and parsed on a thread of its own, so that a file the library (or the
    // stream under it) cannot finish with is given up when the caller stops waiting. That thread
    // keeps what it uses and ends whenever the library does; libsndfile's reads fail from then on.
    std::thread([sound] { sound->openForWaiter(); }).detach();
    std::unique_lock lock(sound->mutex);
    while (!sound->opened.wait_for(lock, kParseWaitStep, [&] { return sound->result.has_value(); })) {
      if (!keepWaiting()) {
        sound->io.abandoned = true;
        return "Reading the file was given up";
      }
    }
    opened = std::move(*sound->result);
  }
  if (!opened) {
    return opened;
  }
  m_reader = std::move(sound);
  return {};
}

void AudioFilePropertyReader::close() {
  m_reader.reset();
  m_file.reset();
}

Result<AudioFileDetails> AudioFilePropertyReader::readDetails() const {
  if (!m_reader) {
    return "File is not open";
  }
  const SF_INFO& info = m_reader->info;
  // libsndfile gives whole hertz, so a rate that passes this has no fraction to lose.
  if (info.samplerate <= 0) {
    return "Invalid sample rate";
  }
  AudioFileDetails details;
  details.fileType = m_reader->fileType;
  details.sampleRate = static_cast<unsigned int>(info.samplerate);
  const SampleFormat sample = sampleFormatOf(info.format);
  details.sampleType = sample.type;
  details.bitDepth = sample.bits;
  details.channelCount = static_cast<unsigned int>(std::max(info.channels, 0));
  details.channelLayout = channelLayoutOf(m_reader->channelPositions());
  if (info.frames <= 0) {
    return "Invalid frame count";
  }
  if (details.channelCount == 0) {
    return "Invalid channel count";
  }
  details.frameCount = static_cast<unsigned long long>(info.frames);
  details.durationSeconds = static_cast<double>(details.frameCount) / details.sampleRate;
  return details;
}

Result<AudioFileUCSData> AudioFilePropertyReader::readUCSData(std::string_view fileName) {
  if (m_ucsData) {
    return *m_ucsData;
  }
  Result<AudioFileUCSData> parsed = parseUcsFileName(Path(fileName).stem());
  if (parsed) {
    m_ucsData = *parsed;
  }
  return parsed;
}

Result<AudioFileMetaData> AudioFilePropertyReader::readMetaData(std::string_view fileName) const {
  if (!m_reader) {
    return "File is not open";
  }
  std::vector<WavMetadataChunk> chunks;
  if (m_reader->fileType == AudioFileType::kWav) {
    chunks = readWavMetadataChunks(*m_reader->stream);
  }
  return assembleMetaData(fileName, chunks, m_ucsData);
}

}  // namespace fyrne::audio::detail
