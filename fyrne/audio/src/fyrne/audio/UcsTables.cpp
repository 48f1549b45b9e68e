#include "fyrne/audio/UcsTables.h"

#include <span>

#include "fyrne/audio/UcsCategoryTable.h"

namespace fyrne::audio {

namespace {

struct CreatorRow {
  std::string_view name;
  std::string_view id;
  std::string_view country;
  std::string_view contact;
  std::string_view email;
  std::string_view website;
};

// No creator list is published with the category list, so every creator identifier is unknown
// and a vendor falls back to the identifier itself.
constexpr std::span<const CreatorRow> kCreators{};

const UcsCategoryRow* findCategory(std::string_view catId) noexcept {
  for (const UcsCategoryRow& row : kUcsCategoryRows) {
    if (row.catId == catId) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> ucsCategoryOf(std::string_view catId) noexcept {
  if (const UcsCategoryRow* row = findCategory(catId)) {
    return row->category;
  }
  return std::nullopt;
}

std::optional<std::string_view> ucsSubCategoryOf(std::string_view catId) noexcept {
  if (const UcsCategoryRow* row = findCategory(catId)) {
    return row->subCategory;
  }
  return std::nullopt;
}

std::optional<std::string_view> ucsCreatorNameOf(std::string_view creatorId) noexcept {
  for (const CreatorRow& row : kCreators) {
    if (row.id == creatorId) {
      return row.name;
    }
  }
  return std::nullopt;
}

}  // namespace fyrne::audio
