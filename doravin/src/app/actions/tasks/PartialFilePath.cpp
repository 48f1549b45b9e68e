#include "app/actions/tasks/PartialFilePath.h"

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "fyrne/Hash.h"
#include "fyrne/Unicode.h"

namespace qeth::app::actions {
namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kSuffix = ".part";
// "." + prefix + "~" + 16 hex digits + ".part".
constexpr std::size_t kMaxPrefixBytes = kMaxNameBytes - 1 - 1 - 16 - kSuffix.size();

}  // namespace

fyrne::Path makePartialFilePath(const fyrne::Path& target) {
  const std::string_view name = target.fileName();
  if (1 + name.size() + kSuffix.size() <= kMaxNameBytes) {
    return target.getSibling(fmt::format(".{}{}", name, kSuffix));
  }
  const std::size_t cut = fyrne::unicode::utf8PrefixLength(name, kMaxPrefixBytes);
  return target.getSibling(fmt::format(".{}~{:016x}{}", name.substr(0, cut), fyrne::fnv1a64(name), kSuffix));
}

}  // namespace qeth::app::actions
