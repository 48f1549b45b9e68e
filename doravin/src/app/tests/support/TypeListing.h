#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeInfo.h"

namespace qeth::app::testing {

// The field rows of a type, in binding order:
//   index name : value-type [flags] slots
// where the flags are t(ransient), r(ead-only), o(ptional), i(ndex) or "-", and the slots,
// in table order, are set get con eq lt hash has, each "-" when empty.
inline std::string listFields(const fyrne::TypeInfo& type) {
  std::string text;
  for (const fyrne::FieldInfo* field : type.fields) {
    const fyrne::FieldFunctions& f = *field->functions;
    auto flag = [](bool set, char letter) { return set ? letter : '-'; };
    auto slot = [](auto entry, const char* name) { return entry != nullptr ? name : "-"; };
    text +=
        fmt::format("  {} {} : {} [{}{}{}{}] {} {} {} {} {} {} {}\n", field->index, field->name, field->type->name,
                    flag(field->isTransient, 't'), flag(field->isReadOnly, 'r'), flag(field->isOptional, 'o'),
                    flag(field->isIndex, 'i'), slot(f.setter, "set"), slot(f.getter, "get"), slot(f.constraint, "con"),
                    slot(f.equals, "eq"), slot(f.less, "lt"), slot(f.hash, "hash"), slot(f.hasValue, "has"));
  }
  return text;
}

inline std::string parentName(const fyrne::TypeInfo& type) {
  const fyrne::TypeInfo* parent = type.parentType;
  return parent != nullptr && parent->isValid() ? std::string(parent->name) : "-";
}

// A registered type as text, for comparison with golden listings: one line for the type
//   name id full-name category flags parent=<parent name, or - at top level>[ index=<field>(<mode>)]
// and its field rows (listFields).
inline std::string listType(const fyrne::TypeInfo& type) {
  std::string text = fmt::format("{} 0x{:08x} {} {} 0x{:x} parent={}", type.name, static_cast<std::uint32_t>(type.id),
                                 type.fullName, type.categoryName(), type.flags, parentName(type));
  if (type.indexField != nullptr || type.indexMode != 0) {
    text += fmt::format(" index={}({})", type.indexField != nullptr ? type.indexField->name : "-", type.indexMode);
  }
  return text + '\n' + listFields(type);
}

// One line of a type for the listing of a whole registration:
//   name id full-name category flags parent=<name or ->[ result=<type, or - for none>] fields=<count>
// with the result only for actions.
inline std::string listSummary(const fyrne::TypeInfo& type) {
  std::string text = fmt::format("{} 0x{:08x} {} {} 0x{:x} parent={}", type.name, static_cast<std::uint32_t>(type.id),
                                 type.fullName, type.categoryName(), type.flags, parentName(type));
  if (type.isAction()) {
    const fyrne::TypeInfo* result = type.resultType;
    text += fmt::format(" result={}", result != nullptr && result->isValid() ? result->name : "-");
  }
  return text + fmt::format(" fields={}\n", type.fields.size());
}

}  // namespace qeth::app::testing
