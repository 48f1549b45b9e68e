#pragma once

#include <string_view>

#include "fyrne/Result.h"
#include "fyrne/audio/AudioFileUCSData.h"

namespace fyrne::audio {

// Parses a file name stem written after the Universal Category System,
//   CatID[-UserCategory]_[VendorCategory-]FXName_CreatorID_SourceID[_UserData],
// checking the CatID against the category list. The checks run in a fixed order and the first
// that fails gives the error, so a name with several faults always reports the same one.
Result<AudioFileUCSData> parseUcsFileName(std::string_view stem);

}  // namespace fyrne::audio
