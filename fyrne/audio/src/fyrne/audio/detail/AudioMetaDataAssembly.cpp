/*
 * Builds the descriptive metadata of an audio file by laying several sources over one another. The
 * stem of the file name gives the first title, the WAV chunks are then applied in the order they
 * come, and the UCS fields, when present, go last and replace the name and both categories. Some
 * sources overwrite a field and others only fill an empty one, so the order of the steps decides
 * the result. An iXML chunk that does not parse fails the whole assembly.
 */
#include "fyrne/audio/detail/AudioMetaDataAssembly.h"

#include <tinyxml2.h>

#include <string>

#include "fyrne/Path.h"
#include "fyrne/audio/UcsTables.h"

namespace fyrne::audio::detail {

namespace {

using Field = std::optional<std::string>;

// Fills a field that holds no text yet; a later, stronger source sets it outright.
void fill(Field& field, const std::string& text) {
  // An empty string counts as no text, such as one left by an iXML element without content.
  if (!field || field->empty()) {
    field = text;
  }
}

void applyInfoEntries(AudioFileMetaData& data, const WavMetadataChunk& chunk, std::string_view fileName) {
  for (const WavInfoEntry& entry : chunk.items) {
    const std::string& value = entry.value;
    // Skipped so that an empty ISBJ cannot wipe a description found earlier.
    if (value.empty()) {
      continue;
    }
    // IKEY only fills while ISBJ overwrites, so within one list ISBJ wins whichever of the two
    // comes first.
    if (entry.id == "IKEY") {
      fill(data.description, value);
    } else if (entry.id == "ISBJ") {
      data.description = value;
    } else if (entry.id == "INAM") {
      // A title that is only the file name adds nothing to the stem.
      if (value != fileName && !value.ends_with(".wav")) {
        data.name = value;
      }
    } else if (entry.id == "IPRD") {
      fill(data.library, value);
    } else if (entry.id == "IGNR") {
      fill(data.category, value);
    }
  }
}

// The ASWG block of the first BWFXML element sets the fields it names.
Result<Nothing> applyIxml(AudioFileMetaData& data, const std::string& content) {
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
    const char* message = document.ErrorStr();
    return Error("Failed to parse iXML data: {}", message != nullptr ? message : "");
  }
  const tinyxml2::XMLElement* root = document.FirstChildElement("BWFXML");
  const tinyxml2::XMLElement* aswg = root != nullptr ? root->FirstChildElement("ASWG") : nullptr;
  // A document without these elements is no error; the fields keep what they had.
  if (aswg == nullptr) {
    return {};
  }
  // Pairs each element name with the member it sets, so one loop serves all the fields.
  const std::pair<const char*, Field AudioFileMetaData::*> fields[] = {
      {"category", &AudioFileMetaData::category},
      {"subCategory", &AudioFileMetaData::subCategory},
      {"library", &AudioFileMetaData::library},
      {"comment", &AudioFileMetaData::comment},
  };
  for (const auto& [name, member] : fields) {
    if (const tinyxml2::XMLElement* element = aswg->FirstChildElement(name)) {
      const char* text = element->GetText();
      // An element without text sets an empty string over an earlier value, while an absent
      // element leaves that value alone.
      data.*member = std::string(text != nullptr ? text : "");
    }
  }
  return {};
}

}  // namespace

Result<AudioFileMetaData> assembleMetaData(std::string_view fileName, std::span<const WavMetadataChunk> chunks,
                                           const std::optional<AudioFileUCSData>& ucs) {
  AudioFileMetaData data;
  data.name = Path(fileName).stem();
  for (const WavMetadataChunk& chunk : chunks) {
    if (chunk.type == "bext") {
      if (!chunk.text.empty()) {
        data.description = chunk.text;
      }
    } else if (chunk.type == "LIST") {
      applyInfoEntries(data, chunk, fileName);
    } else if (chunk.type == "iXML") {
      if (Result<Nothing> applied = applyIxml(data, chunk.text); !applied) {
        return applied.error();
      }
    }
  }
  if (ucs) {
    data.name = ucs->fxName;
    const std::optional<std::string_view> category = ucsCategoryOf(ucs->catId);
    const std::optional<std::string_view> subCategory = ucsSubCategoryOf(ucs->catId);
    // An id with no category in the tables resets the field, even if a chunk had set it.
    data.category = category ? Field(*category) : std::nullopt;
    data.subCategory = subCategory ? Field(*subCategory) : std::nullopt;
    if (!data.vendor || data.vendor->empty()) {
      // A creator without a known name is given by its id.
      data.vendor = std::string(ucsCreatorNameOf(ucs->creatorId).value_or(ucs->creatorId));
    }
  }
  return data;
}

}  // namespace fyrne::audio::detail
