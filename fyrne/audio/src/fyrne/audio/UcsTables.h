#pragma once

#include <optional>
#include <string_view>

// Lookups in the constant tables of the Universal Category System: the category list (one row
// per category identifier) and the creator list. Exact, case-sensitive comparison; the first
// matching row wins; the views stay valid for the life of the process.

namespace fyrne::audio {

// The category of a category identifier ("AIRBlow" -> "AIR").
std::optional<std::string_view> ucsCategoryOf(std::string_view catId) noexcept;
// The subcategory of a category identifier ("AIRBlow" -> "BLOW").
std::optional<std::string_view> ucsSubCategoryOf(std::string_view catId) noexcept;
// The name of the creator with the identifier.
std::optional<std::string_view> ucsCreatorNameOf(std::string_view creatorId) noexcept;

}  // namespace fyrne::audio
