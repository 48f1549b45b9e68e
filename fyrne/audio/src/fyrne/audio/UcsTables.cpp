#include "fyrne/audio/UcsTables.h"

#include <span>

namespace fyrne::audio {

namespace {

struct CategoryRow {
  std::string_view category;
  std::string_view subCategory;
  std::string_view catId;
  std::string_view shortName;
};

struct CreatorRow {
  std::string_view name;
  std::string_view id;
  std::string_view country;
  std::string_view contact;
  std::string_view email;
  std::string_view website;
};

// The rows of the published category list that the application knows so far; the rest of the
// list joins this table as it is imported.
constexpr CategoryRow kCategories[] = {
    {"AIR", "BLOW", "AIRBlow", "AIR"},
};

// No creator rows yet: every creator identifier is unknown.
constexpr std::span<const CreatorRow> kCreators{};

const CategoryRow* findCategory(std::string_view catId) noexcept {
  for (const CategoryRow& row : kCategories) {
    if (row.catId == catId) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> ucsCategoryOf(std::string_view catId) noexcept {
  if (const CategoryRow* row = findCategory(catId)) {
    return row->category;
  }
  return std::nullopt;
}

std::optional<std::string_view> ucsSubCategoryOf(std::string_view catId) noexcept {
  if (const CategoryRow* row = findCategory(catId)) {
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
