/*
 * Compares, orders, hashes and converts a value whose type is known only at run time, through
 * function pointers held by its TypeInfo. A type may lack the whole function table or single
 * entries, so both are tested before a call. Two values compare only when they share the same
 * TypeInfo pointer; across types they are neither equal nor ordered.
 */
#include "fyrne/Any.h"

#include "fyrne/Assert.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeFunctions.h"

namespace fyrne {

bool Any::equals(const Any& other) const {
  if (m_type != other.m_type) {
    return false;
  }
  FYRNE_ASSERT(!m_type->isAny());
  // Two values of the same invalid type count as equal, and hash() gives 0 for such a value, so
  // equality and hash agree.
  if (!m_type->isValid()) {
    return true;
  }
  const TypeFunctions* functions = m_type->functions;
  if (functions != nullptr && functions->equals != nullptr) {
    return functions->equals(*this, other);
  }
  if (m_type->isStruct() && m_type->category != TypeCategory::kPrimitive) {
    // A record without an equality of its own: every field that can compare must be equal.
    for (const FieldInfo* field : m_type->fields) {
      if (field->functions != nullptr && field->functions->equals != nullptr &&
          !field->functions->equals(*this, other)) {
        return false;
      }
    }
    return true;
  }
  return false;
}

bool Any::less(const Any& other) const {
  if (m_type != other.m_type) {
    return false;
  }
  FYRNE_ASSERT(!m_type->isAny());
  if (!m_type->isValid()) {
    return false;
  }
  const TypeFunctions* functions = m_type->functions;
  if (functions == nullptr || functions->less == nullptr) {
    FYRNE_ASSERT(false);  // ordering a type without an order
  }
  return functions->less(*this, other);
}

std::uint64_t Any::hash() const {
  FYRNE_ASSERT(!m_type->isAny());
  if (!m_type->isValid()) {
    return 0;
  }
  const TypeFunctions* functions = m_type->functions;
  if (functions == nullptr || functions->hash == nullptr) {
    FYRNE_ASSERT(false);  // hashing a type without a hash
  }
  return functions->hash(*this);
}

Any Any::convertTo(const TypeInfo* target) const {
  if (target == m_type) {
    return *this;
  }
  if (target == nullptr) {
    return Any{};
  }
  if (target->isAny()) {
    return *this;
  }
  if (!target->isValid()) {
    return Any{};
  }
  // The target type does the work: its function is given the source value, and without one the
  // result is a default Any.
  if (target->functions != nullptr && target->functions->convertFrom != nullptr) {
    return target->functions->convertFrom(*this);
  }
  return Any{};
}

bool Any::hasValue() const {
  if (empty()) {
    return false;
  }
  const TypeFunctions* functions = m_type->functions;
  // The type may answer for itself, so a filled Any can still report no value.
  if (functions != nullptr && functions->hasValue != nullptr) {
    return functions->hasValue(*this);
  }
  return true;
}

void Any::applyFieldConstraints() {
  for (const FieldInfo* field : m_type->fields) {
    if (field->functions != nullptr && field->functions->constraint != nullptr) {
      // The constraint gets the whole object rather than its field, and constraints run in field
      // order.
      field->functions->constraint(*this);
    }
  }
}

}  // namespace fyrne
