#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/TypeCategory.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/fwd.h"

namespace fyrne {

// The record of a registered type. There is one static record per language type (see
// typeInfo<T>()); it starts as a copy of the invalid record and is filled in place by the
// registration, so references to it may be taken before the type is registered. Records
// never move; the type database and other records point to them.
struct TypeInfo {
  TypeId id{};                                     // 0 while not registered
  std::type_index nativeTypeIndex{typeid(void)};
  std::uint32_t flags = 0;                         // TypeFlags bits
  std::uint32_t generation = 0;                    // second identity word, 0 for every registration
  std::uint64_t size = 0;                          // sizeof the type (1 for an empty class)
  const TypeInfo* parentType = nullptr;            // the type whose members were being registered
  ModuleInfo* module = nullptr;                    // null for containers and anonymous types
  std::string_view name;                           // "Int32"; "_unknown" for anonymous types
  std::string_view fullName;                       // "core.primitives.Int32"; the name alone without module
  TypeCategory::Value category = TypeCategory::kUnknown;
  Attributes* meta = nullptr;                      // the type's attribute group
  std::vector<const FieldInfo*> fields;            // bound fields in binding order
  std::vector<std::uint32_t> fieldsByName;        // positions in `fields`, ordered by name
  TypeFunctions* functions = nullptr;              // the operation table
  const TypeInfo* resultType = nullptr;            // actions: the result's type; others: invalid()
  const TypeInfo* containerType = nullptr;         // containers: "Array" or "Dictionary"
  const TypeInfo* containedType = nullptr;         // containers: the element type
  const FieldInfo* indexField = nullptr;           // the field storages index entities by
  std::uint32_t indexMode = 0;                     // 1 when indexField is set

  // The record every failed lookup yields: id 0, no table, no fields.
  static const TypeInfo& invalid() noexcept;

  bool isValid() const noexcept { return id != TypeId{0}; }
  explicit operator bool() const noexcept { return isValid(); }

  bool hasFlag(std::uint32_t flag) const noexcept { return (flags & flag) != 0; }
  bool isTransient() const noexcept { return hasFlag(TypeFlags::kTransient); }
  bool isStruct() const noexcept { return hasFlag(TypeFlags::kStruct); }
  bool isEmpty() const noexcept { return hasFlag(TypeFlags::kEmpty); }
  bool isEnum() const noexcept { return hasFlag(TypeFlags::kEnum); }
  bool isAction() const noexcept { return hasFlag(TypeFlags::kAction); }
  bool isWorkerSafe() const noexcept { return hasFlag(TypeFlags::kWorkerSafe); }
  bool isAnonymous() const noexcept { return hasFlag(TypeFlags::kAnonymous); }
  bool isAny() const noexcept { return hasFlag(TypeFlags::kAny); }
  bool isArray() const noexcept { return hasFlag(TypeFlags::kArray); }
  bool isDictionary() const noexcept { return hasFlag(TypeFlags::kDictionary); }
  bool isPrimitive() const noexcept { return category == TypeCategory::kPrimitive; }
  bool isContainer() const noexcept { return category == TypeCategory::kContainer; }
  // Not anonymous, and a struct, a primitive or a container.
  bool isSerializable() const noexcept {
    return isValid() && !isAnonymous() && (isStruct() || isPrimitive() || isContainer());
  }

  // Whether scripts may use the type: registered, not transient, and for an action with a
  // result, a usable result type.
  bool isUsable() const noexcept {
    if (!isValid() || isTransient()) {
      return false;
    }
    if (isAction() && !hasFlag(TypeFlags::kResultNothing) && resultType != nullptr && resultType->isValid()) {
      return resultType->isUsable();
    }
    return true;
  }

  // The singular category word ("action").
  std::string_view categoryName() const noexcept { return TypeCategory::singularName(category); }

  // A bound field by id or by name (a linear scan); the invalid FieldInfo when none matches.
  const FieldInfo& getField(FieldId fieldId) const noexcept;
  const FieldInfo& getField(std::string_view fieldName) const noexcept;

  // Records are the same type when both identity words agree.
  friend bool operator==(const TypeInfo& a, const TypeInfo& b) noexcept {
    return a.id == b.id && a.generation == b.generation;
  }
};

namespace detail {

// The static record of T (cv-ref stripped by the callers); filled by the registration.
template <typename T>
TypeInfo& typeRecord() {
  static_assert(std::is_same_v<T, std::remove_cvref_t<T>>);
  static TypeInfo record = TypeInfo::invalid();
  return record;
}

template <typename T>
struct IsContainerSpecialization : std::false_type {};
template <typename T>
struct IsContainerSpecialization<Array<T>> : std::true_type {};
template <typename T>
struct IsContainerSpecialization<Dictionary<T>> : std::true_type {};

// Makes sure an Array<X> or Dictionary<X> is registered (defined with the type database).
template <typename C>
bool bindContainerSpecialization();

}  // namespace detail

// The static record of T. For a container Array<X> or Dictionary<X> the first use also
// registers the specialization (see TypeDb); typeInfo<void>() is a record that is never
// registered and stands for "no type" as a parent or an action result.
template <typename T>
const TypeInfo& typeInfo() {
  using U = std::remove_cvref_t<T>;
  if constexpr (detail::IsContainerSpecialization<U>::value) {
    detail::bindContainerSpecialization<U>();
  }
  return detail::typeRecord<U>();
}

}  // namespace fyrne
