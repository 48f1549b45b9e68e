#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace fyrne {

// The accessor table of a bound field: one static instance per field. Every entry takes the
// owner value (the record, or an engaged optional of it) as an Any; entries may be empty.
struct FieldFunctions {
  // Writes the value into the owner's field; false, changing nothing, when the owner holds no
  // record or the value has no accepted form. Texts, paths, containers and records are moved
  // out of `value`.
  bool (*setter)(Any& owner, Any& value) = nullptr;
  // Writes like `setter` but leaves the field's constraint out (the storages' field writes run
  // none); the same function as `setter` for a field without a constraint.
  bool (*unconstrainedSetter)(Any& owner, Any& value) = nullptr;
  // A copy of the field's value (an optional member: the optional itself); the default of
  // the field's type when the owner holds no record.
  Any (*getter)(const Any& owner) = nullptr;
  // Brings the field into its allowed range, in place.
  void (*constraint)(Any& owner) = nullptr;
  // The members are equal; false when either owner holds no record.
  bool (*equals)(const Any& a, const Any& b) = nullptr;
  // The member order; both owners must hold the record.
  bool (*less)(const Any& a, const Any& b) = nullptr;
  // The member's hash; the owner must hold the record.
  std::uint64_t (*hash)(const Any& owner) = nullptr;
  // True for a plain member; for an optional member, whether it is engaged.
  bool (*hasValue)(const Any& owner) = nullptr;
  // The address of a plain data member, for writing it in place; null without a record.
  void* (*member)(Any& owner) = nullptr;
  // Engages an optional data member (a fresh value) and gives its value's address; null without a record.
  void* (*engage)(Any& owner) = nullptr;
};

}  // namespace fyrne
