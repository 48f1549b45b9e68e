#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/Result.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"
#include "fyrne/vfs/FileFormatInfo.h"
#include "fyrne/vfs/fwd.h"

namespace fyrne::audio {

// The resource loading of audio files ("wav", "mp3", "flac"): details, UCS fields and metadata
// through the audio file reader, and a SoundSource from the sound engine. Nothing is saved.
class AudioFileFormat {
public:
  // The records of the three extensions, filled on first use.
  static const vfs::FileFormatInfo& wavInfo();
  static const vfs::FileFormatInfo& mp3Info();
  static const vfs::FileFormatInfo& flacInfo();
  // Enters the three formats in the process's registry, once per process.
  static void registerFormats();

  // Fills the requested components of the resource: AudioFileDetails, AudioFileUCSData and
  // AudioFileMetaData (UCS before metadata, so the metadata sees the UCS fields only when both
  // are asked for), then a SoundSource through the action CreateSoundSource. Components written
  // before a failure stay. Cancellation is seen between the steps ("Action was canceled").
  static Result<Nothing> load(ActionContext* context, ResourceHandle resource, const vfs::File& file,
                              const TypeSet& types);
  // "Audio file format does not support saving"; writes nothing.
  static Result<Nothing> save(ActionContext* context, ResourceHandle resource, const vfs::File& file,
                              const TypeSet& types, bool allowOverwrite);
};

}  // namespace fyrne::audio
