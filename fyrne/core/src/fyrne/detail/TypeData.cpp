/*
 * Builds a field's full name, such as "Owner.field", into the caller's string, or reuses the
 * string if already filled.
 */
#include "fyrne/detail/TypeData.h"

#include <fmt/format.h>

#include "fyrne/TypeInfo.h"

namespace fyrne::detail {

void finishFieldInfo(FieldInfo& info, std::string& fullNameStorage) {
  FYRNE_ASSERT(info.ownerType != nullptr);
  if (fullNameStorage.empty()) {
    fullNameStorage = fmt::format("{}.{}", info.ownerType->fullName, info.name);
  }
  info.fullName = fullNameStorage;
}

}  // namespace fyrne::detail
