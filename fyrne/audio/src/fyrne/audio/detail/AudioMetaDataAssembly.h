#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "fyrne/Result.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/detail/WavMetadataChunks.h"

namespace fyrne::audio::detail {

// The descriptive metadata of a file from its name (with extension), its WAV metadata chunks in
// file order and the UCS fields of its name when they were read. Sources, weakest first: the
// name's stem, then the chunks in file order, then the UCS fields. Fails only on an "iXML"
// chunk that is not well-formed XML.
Result<AudioFileMetaData> assembleMetaData(std::string_view fileName, std::span<const WavMetadataChunk> chunks,
                                           const std::optional<AudioFileUCSData>& ucs);

}  // namespace fyrne::audio::detail
