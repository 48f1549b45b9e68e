/*
 * Keeps a registry that finds type records by id or full name, together with modules, fields and
 * metadata. The registry stores pointers to records, so each record must outlive its registration.
 * addType reads the id, full name, category and generation out of the record, so fillNamed or
 * fillAnonymous has to run on it first. A failed type or field lookup yields a shared invalid
 * record, while a failed module or metadata lookup yields null. Freezing closes registration
 * except for the id entry that addType makes.
 */
#include "fyrne/TypeDb.h"

#include <fmt/format.h>

#include <utility>

namespace fyrne {

// A single static record, built on first use, answers every failed type lookup, so the returned
// reference can always be bound without a null check.
const TypeInfo& TypeInfo::invalid() noexcept {
  static const TypeInfo record{};
  return record;
}

const FieldInfo& TypeInfo::getField(FieldId fieldId) const noexcept {
  // Scans in list order, so the first field with the id wins.
  for (const FieldInfo* field : fields) {
    if (field->id == fieldId) {
      return *field;
    }
  }
  return FieldInfo::invalid();
}

const FieldInfo& TypeInfo::getField(std::string_view fieldName) const noexcept {
  for (const FieldInfo* field : fields) {
    if (field->name == fieldName) {
      return *field;
    }
  }
  return FieldInfo::invalid();
}

const FieldInfo& FieldInfo::invalid() noexcept {
  static const FieldInfo record = [] {
    FieldInfo info;
    // Both pointers lead to the invalid type record instead of null, so code that follows them
    // after a failed field lookup still reaches a TypeInfo.
    info.type = &TypeInfo::invalid();
    info.ownerType = &TypeInfo::invalid();
    return info;
  }();
  return record;
}

namespace detail {

const TypeInfo& lookupType(TypeId id) noexcept { return TypeDb::instance().getType(id); }

}  // namespace detail

TypeDb& TypeDb::instance() {
  static TypeDb db;
  return db;
}

const TypeInfo& TypeDb::getType(TypeId id) const noexcept {
  if (auto it = m_types.find(id); it != m_types.end()) {
    return *it->second;
  }
  return TypeInfo::invalid();
}

const TypeInfo& TypeDb::findType(std::string_view fullName) const noexcept {
  if (auto it = m_typesByName.find(fullName); it != m_typesByName.end()) {
    return *it->second;
  }
  return TypeInfo::invalid();
}

const FieldInfo& TypeDb::getField(std::string_view fullName) const noexcept {
  if (auto it = m_fields.find(fullName); it != m_fields.end()) {
    return *it->second;
  }
  return FieldInfo::invalid();
}

const ModuleInfo* TypeDb::getModule(ModuleId id) const noexcept {
  auto it = m_modules.find(id);
  return it != m_modules.end() ? it->second : nullptr;
}

std::vector<const ModuleInfo*> TypeDb::modules() const {
  std::vector<const ModuleInfo*> result;
  result.reserve(m_modules.size());
  for (const auto& entry : m_modules) {
    result.push_back(entry.second);
  }
  return result;
}

const Attributes* TypeDb::getMetaData(TypeId id) const noexcept {
  auto it = m_metaData.find(id);
  return it != m_metaData.end() ? it->second : nullptr;
}

void TypeDb::addModule(ModuleInfo& module) {
  FYRNE_ASSERT(!isFrozen());
  // Id 0 is ignored, and a repeated id keeps the module that was registered first.
  if (module.id != ModuleId{0} && !m_modules.contains(module.id)) {
    m_modules.emplace(module.id, &module);
  }
}

void TypeDb::addType(TypeInfo& type, Attributes& meta) {
  // Comes before the frozen check, so a type registered late can still be found by id, though not
  // by name. An id that is already present keeps its first record.
  if (type.id != TypeId{0} && !m_types.contains(type.id)) {
    m_types.emplace(type.id, &type);
  }
  if (isFrozen()) {
    return;
  }
  // The name goes to the highest generation. With generation 0 registered, a record of generation
  // 1 takes the name over, while a second one of generation 0 leaves it as it was. The id entry
  // above is not changed by this.
  if (auto it = m_typesByName.find(type.fullName); it == m_typesByName.end()) {
    m_typesByName.emplace(type.fullName, &type);
  } else if (it->second->generation < type.generation) {
    it->second = &type;
  }
  if (m_currentModule != nullptr) {
    switch (type.category) {
      // Records filled by fillAnonymous have this category and so join no module list.
      case TypeCategory::kUnknown: break;
      case TypeCategory::kModel: m_currentModule->models.push_back(&type); break;
      case TypeCategory::kAction: m_currentModule->actions.push_back(&type); break;
      case TypeCategory::kEvent: m_currentModule->events.push_back(&type); break;
      case TypeCategory::kPrimitive: m_currentModule->primitives.push_back(&type); break;
      case TypeCategory::kContainer: m_currentModule->containers.push_back(&type); break;
      default: {
        const TypeInfo* typeInfo = &type;
        FYRNE_ASSERT(typeInfo->category == TypeCategory::kUnknown);
      }
    }
  }
  // Here the latest call wins, unlike the id entry, which keeps the first.
  m_metaData.insert_or_assign(type.id, &meta);
}

void TypeDb::addField(FieldInfo& field) {
  FYRNE_ASSERT(!isFrozen());
  if (!m_fields.contains(field.fullName)) {
    m_fields.emplace(field.fullName, &field);
  }
}

void TypeDb::addFlags(const TypeInfo& type, std::uint32_t flags) {
  FYRNE_ASSERT(!isFrozen());
  FYRNE_ASSERT(type);
  // Lookups hand out const references, hence the cast. The invalid record is itself a const object
  // and must never be written through it. Bits are only added here, never cleared.
  const_cast<TypeInfo&>(type).flags |= flags;
}

Attributes& TypeDb::mutableMetaData(const TypeInfo& type) {
  FYRNE_ASSERT(!isFrozen());
  FYRNE_ASSERT(type);
  // Reads the pointer set by the fill methods, not the m_metaData map, so the type must be filled
  // but need not be registered.
  return *type.meta;
}

// Tells whether a record still has to be filled before use under this id, and asserts that the id
// does not clash with what is registered. A record that is already filled must match the
// registered one in id and generation, and an id that is taken must belong to this very record.
bool TypeDb::needsFill(const TypeInfo& type, TypeId id) const {
  const TypeInfo& existing = getType(id);
  if (type.category != TypeCategory::kUnknown && (existing.id != type.id || existing.generation != type.generation)) {
    FYRNE_ASSERT(false);  // registered before under another name or in another module
  }
  if (existing.isValid() && &existing != &type) {
    FYRNE_ASSERT(false);  // another type holds the id
  }
  // fillAnonymous leaves the category at kUnknown, so a record it filled still answers true and
  // can later be given a name by fillNamed.
  if (!type.isValid() || type.category == TypeCategory::kUnknown) {
    return true;
  }
  if (id != type.id) {
    FYRNE_ASSERT(false);
  }
  return false;
}

void TypeDb::fillNamed(TypeInfo& type, detail::TypeStatics& statics, Attributes& meta, TypeId id,
                       const std::type_info& native, std::string_view name, TypeCategory::Value category,
                       std::uint64_t size, ModuleInfo* module) {
  FYRNE_ASSERT(!isFrozen());
  statics.name = std::string(name);
  type.id = id;
  type.nativeTypeIndex = std::type_index(native);
  // Filling wipes the flags, so addFlags has to come after this call.
  type.flags = 0;
  type.generation = 0;
  type.size = size;
  // Without a current parent the record for void serves as the parent, so the pointer is set
  // either way.
  type.parentType = m_currentParent != nullptr ? m_currentParent : &detail::typeRecord<void>();
  type.module = module;
  type.name = statics.name;
  type.category = category;
  type.meta = &meta;
  type.functions = &statics.functions;
  // Built once and then reused, so filling again keeps the first full name. A type Door in module
  // game becomes game, the plural category name and Door, joined by dots; without a module it is
  // just Door.
  if (statics.fullName.empty()) {
    statics.fullName = module != nullptr
                           ? fmt::format("{}.{}.{}", module->name, TypeCategory::pluralName(category), name)
                           : std::string(name);
  }
  type.fullName = statics.fullName;
  type.resultType = &TypeInfo::invalid();
}

void TypeDb::fillAnonymous(TypeInfo& type, detail::TypeStatics& statics, Attributes& meta, TypeId id,
                           const std::type_info& native, std::uint64_t size) {
  type.id = id;
  type.nativeTypeIndex = std::type_index(native);
  type.generation = 0;
  type.size = size;
  type.parentType = &detail::typeRecord<void>();
  type.module = nullptr;
  type.name = "_unknown";
  type.fullName = "_unknown";
  type.category = TypeCategory::kUnknown;
  type.meta = &meta;
  type.functions = &statics.functions;
  type.resultType = &TypeInfo::invalid();
}

void TypeDb::applyIndexField(TypeInfo& type, FieldInfo& field) {
  field.isIndex = true;
  // Binding the same field again is accepted; a second, different field is not.
  FYRNE_ASSERT(type.indexField == nullptr || type.indexField == &field, "Can only bind one index field");
  type.indexField = &field;
  type.indexMode = 1;
}

void TypeDb::addResetter(void (*resetter)()) { m_resetters.push_back(resetter); }

void TypeDb::resetForTesting() {
  TypeDb& db = instance();
  // The list is moved out before the loop, so a resetter that calls addResetter cannot invalidate
  // the iteration, and its entry waits for the next reset.
  std::vector<void (*)()> resetters = std::exchange(db.m_resetters, {});
  for (auto* resetter : resetters) {
    resetter();
  }
  // The maps are emptied after the resetters have run, so a resetter still sees the old
  // registrations. Clearing the frozen flag lets registration start over.
  db.m_modules.clear();
  db.m_types.clear();
  db.m_metaData.clear();
  db.m_rootMetaData.clear();
  db.m_typesByName.clear();
  db.m_fields.clear();
  db.m_frozen = false;
  db.m_currentModule = nullptr;
  db.m_currentParent = nullptr;
}

}  // namespace fyrne
