/*
 * Answers the looked-up parts of a UCS record by passing its stored identifiers to the UCS tables
 * on each call, caching nothing.
 */
#include "fyrne/audio/AudioFileUCSData.h"

#include "fyrne/audio/UcsTables.h"

namespace fyrne::audio {

std::optional<std::string_view> AudioFileUCSData::category() const noexcept {
  return ucsCategoryOf(catId);
}

std::optional<std::string_view> AudioFileUCSData::subCategory() const noexcept {
  return ucsSubCategoryOf(catId);
}

std::optional<std::string_view> AudioFileUCSData::vendorName() const noexcept {
  return ucsCreatorNameOf(creatorId);
}

}  // namespace fyrne::audio
