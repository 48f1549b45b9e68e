#pragma once

#include <cstdint>
#include <string_view>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne {

// The record of a bound field: one static record per field, filled once by the binding and
// read without locks afterwards. Owners, the type database and storages point to it.
struct FieldInfo {
  FieldId id{};                             // StringId of the name; 0 in the invalid record
  std::uint32_t index = 0;                  // position in the owner's fields
  const TypeInfo* type = nullptr;           // the value type (the optional's content type)
  const TypeInfo* ownerType = nullptr;      // the record the field belongs to
  bool isTransient = false;
  bool isReadOnly = false;
  bool isOptional = false;
  bool isIndex = false;
  std::string_view name;                    // "statusCode"
  std::string_view fullName;                // owner's full name, a dot, the name
  Attributes* meta = nullptr;
  const FieldFunctions* functions = nullptr;

  // The record every failed lookup yields; its type and owner are TypeInfo::invalid().
  static const FieldInfo& invalid() noexcept;

  bool isValid() const noexcept { return id != FieldId{0}; }
  explicit operator bool() const noexcept { return isValid(); }
};

}  // namespace fyrne
