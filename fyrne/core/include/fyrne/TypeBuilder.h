#pragma once

#include <string_view>
#include <type_traits>

#include "fyrne/Attributes.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/EnumTable.h"
#include "fyrne/detail/TypeData.h"

namespace fyrne {

// The member list of a registration: binds the fields of T and registers the types declared
// inside it (while T is the current parent). Fields are bound in call order, which is the
// order of T's field list, of serialization and of script iteration.
template <typename T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeDb& db) noexcept : m_db(db) {}

  TypeDb& db() noexcept { return m_db; }
  const TypeInfo& type() const noexcept { return detail::typeRecord<T>(); }
  // T's attribute group, for registrations that attach metadata.
  Attributes& meta() { return m_db.mutableMetaData<T>(); }

  // A data member of T (or of a base of T).
  template <auto Member>
  const FieldInfo& bindField(std::string_view name, FieldOptions options = FieldOptions::kNone) {
    return m_db.bindFieldWith<T, detail::MemberAccess<Member>, nullptr>(name, options);
  }
  // A data member with a constraint, a function void(Value&) that brings the value into its
  // allowed range whenever the field is set and whenever the record is made or changed.
  template <auto Member, auto Constraint>
  const FieldInfo& bindConstrainedField(std::string_view name, FieldOptions options = FieldOptions::kNone) {
    return m_db.bindFieldWith<T, detail::MemberAccess<Member>, Constraint>(name, options);
  }
  // A value read by Getter (a const member function, or a function of const T&) and written
  // by Setter (a member function, or a function of T&); both must use the same value type.
  template <auto Getter, auto Setter>
  const FieldInfo& bindProperty(std::string_view name, FieldOptions options = FieldOptions::kNone) {
    return m_db.bindFieldWith<T, detail::PropertyAccess<Getter, Setter>, nullptr>(name, options);
  }
  // A read-only value derived from the record by Getter on every read.
  template <auto Getter>
  const FieldInfo& bindDerivedField(std::string_view name, FieldOptions options = FieldOptions::kNone) {
    return m_db.bindFieldWith<T, detail::DerivedAccess<Getter>, nullptr>(name, options | FieldOptions::kReadOnly);
  }

  // The display text of an enum value ("value_label" in the value's child group).
  void valueLabel(T value, const char* label)
    requires std::is_enum_v<T>
  {
    meta().child(detail::EnumTable::toUnsigned(value)).setString(StringId{"value_label"}, label);
  }

private:
  TypeDb& m_db;
};

}  // namespace fyrne
