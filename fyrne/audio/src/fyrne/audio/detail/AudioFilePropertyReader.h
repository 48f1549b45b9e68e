#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/vfs/File.h"

namespace fyrne::audio::detail {

// Inspects one audio file of a mounted file system without decoding its samples: its technical
// properties, the UCS fields of its name and its descriptive metadata. libsndfile reads the
// headers through the file's own input stream, so archive members and remote files work like
// local ones; only WAV, FLAC, Ogg Vorbis and MP3 files are accepted. The metadata chunks of WAV
// files are read by our own chunk walker over the same stream.
//
// One reader serves one load of one file and is used by one thread at a time.
class AudioFilePropertyReader {
public:
  AudioFilePropertyReader();
  ~AudioFilePropertyReader();
  AudioFilePropertyReader(const AudioFilePropertyReader&) = delete;
  AudioFilePropertyReader& operator=(const AudioFilePropertyReader&) = delete;

  // Closes what is open, keeps a copy of `file` and recognises its container. A RIFF file
  // whose chunks do not lie within their parents is refused as damaged before libsndfile reads
  // it. With `keepWaiting`, the file is opened and parsed on a thread of its own and
  // `keepWaiting` is asked every 20 ms meanwhile: false gives the open up ("Reading the file
  // was given up") without waiting for the library or the stream, whose thread then ends by
  // itself. A failure leaves the reader closed except for the file copy.
  Result<Nothing> open(const vfs::File& file, const std::function<bool()>& keepWaiting = {});
  // Drops the decoder, the stream and the file copy; the cached UCS fields stay.
  void close();
  bool isOpen() const noexcept { return m_reader != nullptr; }

  // Container, rate, sample format, channels, speaker layout and length. A failure changes
  // nothing.
  Result<AudioFileDetails> readDetails() const;
  // The UCS fields of `fileName` (the last segment of the path, with extension). The first
  // success is kept and returned by later calls whatever name they pass; a failure empties it.
  Result<AudioFileUCSData> readUCSData(std::string_view fileName);
  // The descriptive metadata from the name, the WAV metadata chunks and the cached UCS fields
  // (the name is never parsed for UCS fields here).
  Result<AudioFileMetaData> readMetaData(std::string_view fileName) const;

private:
  struct SoundFile;

  std::optional<vfs::File> m_file;
  std::shared_ptr<SoundFile> m_reader;
  std::optional<AudioFileUCSData> m_ucsData;
};

}  // namespace fyrne::audio::detail
