#pragma once

#include <string_view>
#include <vector>

namespace fyrne::vfs::detail {

// The pieces of a ";"-separated pattern list, each stripped of surrounding blanks. Every
// separator ends a piece, so doubled and trailing separators give empty pieces; an empty list
// gives none. The views point into `list`.
std::vector<std::string_view> splitPatternList(std::string_view list);

// Whether `name` matches the wildcard `pattern`, code point by code point: "*" matches any run
// (none included), "?" exactly one code point, anything else an equal code point, or without
// `caseSensitive` one equal after upper-casing both (the simple mapping of the low 16 bits).
// An empty pattern matches nothing.
bool matchesPattern(std::string_view name, std::string_view pattern, bool caseSensitive);

// Whether `name` matches at least one of `pieces`.
bool matchesAnyPattern(std::string_view name, const std::vector<std::string_view>& pieces, bool caseSensitive);

}  // namespace fyrne::vfs::detail
