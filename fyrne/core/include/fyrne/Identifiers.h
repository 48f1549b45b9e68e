#pragma once

#include <cstdint>
#include <string_view>

#include "fyrne/StringId.h"

namespace fyrne {

// The StringId of the name a field is bound under; 0 means no field.
enum class FieldId : std::uint32_t {};
// The StringId of a module's short name ("core", "vfs", "app", ...).
enum class ModuleId : std::uint32_t {};
// Identity of a registered type; 0 means no type.
enum class TypeId : std::uint32_t {};
// Identity of an entity in a storage; 0 means no entity and, as a parent, the root.
enum class EntityId : std::uint32_t {};

inline constexpr TypeId kInvalidTypeId{0};
inline constexpr EntityId kNullEntity{0};

// A type's id: the name-hash step applied from 0 (not the offset basis) over the module's
// name followed directly by the type's name; no separator and no blank check. A type
// without a module (containers) hashes its name alone.
constexpr TypeId makeTypeId(std::string_view moduleName, std::string_view typeName) noexcept {
  return TypeId{detail::fnv1a32Signed(typeName, detail::fnv1a32Signed(moduleName, 0))};
}

// The id of an anonymous type: the name hash of the run-time type name, without the blank
// check. Only valid within one build; never written to files.
constexpr TypeId makeAnonymousTypeId(std::string_view runtimeTypeName) noexcept {
  return TypeId{detail::fnv1a32Signed(runtimeTypeName, detail::kFnv32OffsetBasis)};
}

template <std::size_t N>
constexpr ModuleId toModuleId(const StringId<N>& name) noexcept {
  return ModuleId{name.value};
}

template <std::size_t N>
constexpr FieldId toFieldId(const StringId<N>& name) noexcept {
  return FieldId{name.value};
}

}  // namespace fyrne
