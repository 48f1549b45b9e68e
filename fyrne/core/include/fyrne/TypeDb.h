#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/Attributes.h"
#include "fyrne/DenseMap.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Result.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/ConversionIndex.h"
#include "fyrne/detail/EnumTable.h"
#include "fyrne/detail/TypeData.h"
#include "fyrne/detail/TypeTraits.h"

namespace fyrne {
namespace detail {

// The per-type objects a registration fills besides the record itself (typeRecord<T>) and
// the conversion indexes: the operation table, the name texts the record views, and whether
// a test reset must clear them.
struct TypeStatics {
  TypeFunctions functions;
  std::string name;
  std::string fullName;  // built at the first named registration, kept afterwards
  std::string containerName;
  bool tracked = false;
};

template <typename T>
TypeStatics& typeStatics() {
  static TypeStatics statics;
  return statics;
}

struct FieldStatics {
  FieldInfo info;
  FieldFunctions functions;
  Attributes meta;
  std::string name;
  std::string fullName;
  bool tracked = false;
};

template <typename Owner, typename Access>
FieldStatics& fieldStatics() {
  static FieldStatics statics;
  return statics;
}

struct ModuleStatics {
  ModuleInfo info;
  std::string name;
  bool tracked = false;
};

template <typename M>
ModuleStatics& moduleStatics() {
  static ModuleStatics statics;
  return statics;
}

// The flags a language type gives in any registration.
template <typename T>
constexpr std::uint32_t kindFlags() noexcept {
  std::uint32_t flags = 0;
  if constexpr (IsArray<T>::value) {
    flags |= TypeFlags::kArray;
  } else if constexpr (IsDictionary<T>::value) {
    flags |= TypeFlags::kDictionary;
  } else if constexpr (std::is_class_v<T>) {
    flags |= TypeFlags::kStruct;
    if constexpr (std::is_empty_v<T>) {
      flags |= TypeFlags::kEmpty;
    }
  }
  if constexpr (std::is_enum_v<T>) {
    flags |= TypeFlags::kEnum;
  }
  if constexpr (std::is_arithmetic_v<T>) {
    flags |= TypeFlags::kArithmetic;
  }
  if constexpr (std::is_same_v<T, Any>) {
    flags |= TypeFlags::kAny;
  }
  return flags;
}

// Sets a variable for the lifetime of the guard and restores its value afterwards, also when
// a registration throws.
template <typename T>
class ScopedAssignment {
public:
  ScopedAssignment(T& variable, T value) noexcept : m_variable(variable), m_saved(std::exchange(variable, value)) {}
  ScopedAssignment(const ScopedAssignment&) = delete;
  ScopedAssignment& operator=(const ScopedAssignment&) = delete;
  ~ScopedAssignment() { m_variable = m_saved; }

private:
  T& m_variable;
  T m_saved;
};

template <typename T>
void resetTypeStatics();
template <typename Owner, typename Access>
void resetFieldStatics();
template <typename M>
void resetModuleStatics();

template <typename C>
struct ContainerBase;
template <typename X>
struct ContainerBase<Array<X>> {
  using type = Array<Any>;
};
template <typename X>
struct ContainerBase<Dictionary<X>> {
  using type = Dictionary<Any>;
};

}  // namespace detail

// The process-wide reflection database: modules, types and fields by id and by full name.
// It is written while modules are bound (on the main thread, before the first System starts
// and freezes it) and read from every thread without locks afterwards. Every registration
// after the freeze that would change anything is an assertion, so a frozen database is never
// written while other threads read it.
//
// Registrations are written once per type, next to the type, as one call with an optional
// member list:
//
//   db.registerModel<ProductTask>("ProductTask", [](TypeBuilder<ProductTask>& t) {
//     t.bindField<&ProductTask::phase>("phase");
//     t.bindField<&ProductTask::id>("id", FieldOptions::kIndex);
//   });
//
// Lookups never fail: an unknown id or name yields the invalid record (TypeId 0).
class TypeDb {
public:
  static TypeDb& instance();

  TypeDb(const TypeDb&) = delete;
  TypeDb& operator=(const TypeDb&) = delete;

  // ---- lookups ------------------------------------------------------------------------------

  // The type registered under the id; TypeInfo::invalid() for 0 or an unknown id.
  const TypeInfo& getType(TypeId id) const noexcept;
  // The type registered under the full name ("core.primitives.Int32"); invalid when none.
  const TypeInfo& findType(std::string_view fullName) const noexcept;
  // The field bound under the full name ("app.model.DownloadSettings.defaultTempPath").
  const FieldInfo& getField(std::string_view fullName) const noexcept;
  const FieldInfo& findField(std::string_view fullName) const noexcept { return getField(fullName); }
  // The bound module with the id; null when none.
  const ModuleInfo* getModule(ModuleId id) const noexcept;
  // The bound modules in the order they were bound.
  std::vector<const ModuleInfo*> modules() const;
  // The attribute group filed under the type id; null when none.
  const Attributes* getMetaData(TypeId id) const noexcept;

  // ---- records ------------------------------------------------------------------------------

  // Records a module (the first record of an id stays).
  void addModule(ModuleInfo& module);
  // Records a type: in the id index (the first record of an id stays), and unless frozen in
  // the name index, in the list of the module being bound and in the meta index.
  void addType(TypeInfo& type, Attributes& meta);
  // Records a field under its full name (the first record of a name stays).
  void addField(FieldInfo& field);

  bool isFrozen() const noexcept { return m_frozen; }
  // Set when the first System starts, cleared when it stops.
  void setFrozen(bool frozen) noexcept { m_frozen = frozen; }

  // The module whose binding runs; null outside a bind step.
  ModuleInfo* currentModule() const noexcept { return m_currentModule; }
  // The type whose members are being registered; null at top level.
  const TypeInfo* currentParent() const noexcept { return m_currentParent; }

  // ---- modules ------------------------------------------------------------------------------

  // Binds module class M under its short name: records it and runs its registrations (a
  // callable taking TypeDb&) with M as the current module. Binding a bound module returns
  // false at once; binding a new one after the freeze is an assertion.
  template <typename M, typename Registrations>
  bool bindModule(std::string_view name, Registrations&& registrations);

  // ---- registration -------------------------------------------------------------------------
  // Each takes the registered name, then optionally TypeOptions, then optionally the member
  // registrations (a callable taking TypeBuilder<T>&). Registering a type again under the
  // same name is a no-op returning true; under another name it is an assertion.

  template <typename T, typename... Args>
  bool registerType(TypeCategory::Value category, std::string_view name, Args&&... args) {
    auto [options, members] = splitArguments<T>(std::forward<Args>(args)...);
    return registerNamed<T>(category, name, options, members, [](TypeInfo&) {});
  }
  template <typename T, typename... Args>
  bool registerModel(std::string_view name, Args&&... args) {
    return registerType<T>(TypeCategory::kModel, name, std::forward<Args>(args)...);
  }
  template <typename T, typename... Args>
  bool registerEvent(std::string_view name, Args&&... args) {
    return registerType<T>(TypeCategory::kEvent, name, std::forward<Args>(args)...);
  }
  template <typename T, typename... Args>
  bool registerPrimitive(std::string_view name, Args&&... args) {
    return registerType<T>(TypeCategory::kPrimitive, name, std::forward<Args>(args)...);
  }

  // An action: a record whose call operator takes ActionContext& and returns nothing, a
  // value, or a Result. Sets the action bits and the result type; TypeOptions::kWorkerSafe
  // sets TypeFlags::kWorkerSafe afterwards.
  template <typename A, typename... Args>
  bool registerAction(std::string_view name, Args&&... args);

  // An enumeration with its named values (none for identifiers such as EntityId, which then
  // admit every 32-bit value): a primitive with the enum operations, a child attribute
  // group per value, and conversions with String, UInt32, UInt64, Int32 and Int64.
  template <typename E, typename... Args>
  bool registerEnum(std::string_view name, std::initializer_list<EnumValue<E>> values, Args&&... args);
  template <typename E, typename... Args>
  bool registerEnum(std::string_view name, Args&&... args) {
    return registerEnum<E>(name, std::initializer_list<EnumValue<E>>{}, std::forward<Args>(args)...);
  }

  // A container type Array<X> or Dictionary<X>, always without module. The generic "Array"
  // and "Dictionary" (X = Any) are registered by the core registration; specializations
  // register themselves on their first typeInfo use.
  template <typename C>
  bool registerContainer(std::string_view name, TypeOptions options = TypeOptions::kNone);

  // Registers T without a name: id from its run-time type name, findable by id only.
  template <typename T>
  bool registerAnonymousType();

  // Binds a data member of a registered record as a field. Outside a registration's member
  // list (where TypeBuilder::bindField is the usual form), the owner is the member's class.
  template <auto Member>
  const FieldInfo& bindField(std::string_view name, FieldOptions options = FieldOptions::kNone) {
    using Access = detail::MemberAccess<Member>;
    return bindFieldWith<typename Access::Owner, Access, nullptr>(name, options);
  }

  // ---- changes after registration -----------------------------------------------------------

  // Sets one entry of a registered type's table (the script layer and the serializer install
  // their entries this way), e.g. setFunction(typeInfo<bool>(), &TypeFunctions::toJson, f).
  template <typename F>
  void setFunction(const TypeInfo& type, F TypeFunctions::*entry, std::type_identity_t<F> function) {
    FYRNE_ASSERT(!isFrozen());
    FYRNE_ASSERT(type);
    type.functions->*entry = function;
  }
  // Adds flags to a registered type (module code marks actions TypeFlags::kWorkerSafe).
  void addFlags(const TypeInfo& type, std::uint32_t flags);

  // The attribute group of a native type or module class; the same object on every call.
  template <typename T>
  static Attributes& metaData() {
    static Attributes group;
    return group;
  }
  // Writable access to the group of a type or module class; only before the freeze.
  template <typename T>
  Attributes& mutableMetaData() {
    FYRNE_ASSERT(!isFrozen());
    return metaData<T>();
  }
  // Writable access to the group of a registered type; only before the freeze.
  Attributes& mutableMetaData(const TypeInfo& type);
  // Writable access to the database's root group (the application metadata, see
  // AppMetadata.h); only before the freeze.
  Attributes& mutableMetaData() {
    FYRNE_ASSERT(!isFrozen());
    return m_rootMetaData;
  }
  // The root group, readable from every thread once the database is frozen.
  const Attributes& rootMetaData() const noexcept { return m_rootMetaData; }

  // ---- conversions --------------------------------------------------------------------------

  // Registers the conversion from S into T given by Rule, a function
  // std::optional<T>(const S&): into T's to-index (key S) for Anys and into S's from-index
  // (key T) for typed values; fills T's convertFrom and canConvertFrom. An existing entry is
  // replaced.
  template <typename S, typename T, auto Rule>
  void registerConversion();

  // ---- tests --------------------------------------------------------------------------------

  // Forgets every registration: indexes, module records, type and field records, operation
  // tables, attribute groups, conversion indexes and enum tables, so that a test can register
  // from scratch. Only for tests; never while other threads use the database.
  static void resetForTesting();

private:
  template <typename T>
  friend class TypeBuilder;
  template <typename C>
  friend bool detail::bindContainerSpecialization();

  struct NoMembers {
    template <typename B>
    void operator()(B&) const noexcept {}
  };

  TypeDb() = default;

  template <typename T>
  static std::pair<TypeOptions, NoMembers> splitArguments() {
    return {TypeOptions::kNone, NoMembers{}};
  }
  template <typename T>
  static std::pair<TypeOptions, NoMembers> splitArguments(TypeOptions options) {
    return {options, NoMembers{}};
  }
  template <typename T, typename Members>
    requires std::invocable<Members&, TypeBuilder<T>&>
  static std::pair<TypeOptions, Members&> splitArguments(Members&& members) {
    return {TypeOptions::kNone, members};
  }
  template <typename T, typename Members>
    requires std::invocable<Members&, TypeBuilder<T>&>
  static std::pair<TypeOptions, Members&> splitArguments(TypeOptions options, Members&& members) {
    return {options, members};
  }

  // Whether the record must be filled (not registered, or only anonymously); asserts when it
  // is registered under another id or another record holds the id.
  bool needsFill(const TypeInfo& type, TypeId id) const;
  // The fields every named registration writes.
  void fillNamed(TypeInfo& type, detail::TypeStatics& statics, Attributes& meta, TypeId id,
                 const std::type_info& native, std::string_view name, TypeCategory::Value category,
                 std::uint64_t size, ModuleInfo* module);
  void fillAnonymous(TypeInfo& type, detail::TypeStatics& statics, Attributes& meta, TypeId id,
                     const std::type_info& native, std::uint64_t size);
  void applyIndexField(TypeInfo& type, FieldInfo& field);
  void addResetter(void (*resetter)());

  template <typename T, typename Members, typename Extra>
  bool registerNamed(TypeCategory::Value category, std::string_view name, TypeOptions options, Members& members,
                     Extra&& extra);

  template <typename Owner, typename Access, auto Constraint>
  const FieldInfo& bindFieldWith(std::string_view name, FieldOptions options);

  template <typename V>
  const TypeInfo& fieldTypeRecord();

  template <typename T>
  void trackType() {
    detail::TypeStatics& statics = detail::typeStatics<T>();
    if (!statics.tracked) {
      statics.tracked = true;
      addResetter(&detail::resetTypeStatics<T>);
    }
  }

  template <typename E>
  void registerEnumConversions();
  template <typename C>
  void registerContainerConversions();

  DenseMap<ModuleId, ModuleInfo*> m_modules;
  DenseMap<TypeId, TypeInfo*> m_types;
  DenseMap<TypeId, Attributes*> m_metaData;
  Attributes m_rootMetaData;
  DenseMap<std::string_view, TypeInfo*> m_typesByName;
  DenseMap<std::string_view, FieldInfo*> m_fields;
  bool m_frozen = false;
  ModuleInfo* m_currentModule = nullptr;
  const TypeInfo* m_currentParent = nullptr;
  std::vector<void (*)()> m_resetters;
};

// ---- implementation ---------------------------------------------------------------------------

namespace detail {

template <typename T>
void resetTypeStatics() {
  typeRecord<T>() = TypeInfo::invalid();
  typeStatics<T>() = TypeStatics{};
  TypeDb::metaData<T>().clear();
  auto& conversions = ConversionIndex<T>::get();
  conversions.to.clear();
  conversions.from.clear();
  if constexpr (std::is_enum_v<T>) {
    enumTable<T>() = EnumTable{};
  }
}

template <typename Owner, typename Access>
void resetFieldStatics() {
  fieldStatics<Owner, Access>() = FieldStatics{};
}

template <typename M>
void resetModuleStatics() {
  moduleStatics<M>() = ModuleStatics{};
  TypeDb::metaData<M>().clear();
}

// The name of a container specialization, built once: the element's name followed by the
// base's ("StringDictionary"), the base's alone for Any elements.
template <typename C>
std::string_view containerTypeName() {
  TypeStatics& statics = typeStatics<C>();
  if (statics.containerName.empty()) {
    const TypeInfo& type = typeRecord<C>();
    if (type.containerType == nullptr || type.containedType == nullptr) {
      statics.containerName = std::string(type.name);
    } else if (type.containedType->isAny()) {
      statics.containerName = std::string(type.containerType->name);
    } else {
      statics.containerName = fmt::format("{}{}", type.containedType->name, type.containerType->name);
    }
  }
  return statics.containerName;
}

template <typename C>
std::optional<typename ContainerBase<C>::type> toAnyContainer(const C& container) {
  using X = typename ContainerElement<C>::type;
  typename ContainerBase<C>::type result;
  if constexpr (IsArray<C>::value) {
    result.reserve(container.size());
    for (const X& element : container) {
      result.emplace_back(element);
    }
  } else {
    result.reserve(container.size());
    for (const auto& entry : container) {
      result[entry.key] = Any(entry.value);
    }
  }
  return result;
}

template <typename C>
std::optional<C> fromAnyContainer(const typename ContainerBase<C>::type& container) {
  using X = typename ContainerElement<C>::type;
  C result;
  if constexpr (IsArray<C>::value) {
    result.reserve(container.size());
    for (const Any& element : container) {
      std::optional<X> converted = element.tryConvert<X>();
      if (!converted) {
        return std::nullopt;
      }
      result.push_back(std::move(*converted));
    }
  } else {
    result.reserve(container.size());
    for (const auto& entry : container) {
      std::optional<X> converted = entry.value.template tryConvert<X>();
      if (!converted) {
        return std::nullopt;
      }
      result[entry.key] = std::move(*converted);
    }
  }
  return result;
}

template <typename S, typename T, auto Rule>
std::optional<T> convertAnyWith(const Any& source) {
  if (const S* value = Any::tryGet<S>(&source)) {
    return Rule(*value);
  }
  return std::nullopt;
}

template <typename S, typename T, auto Rule>
bool convertValueWith(const S& value, Any& out) {
  if (std::optional<T> converted = Rule(value)) {
    out = Any(std::move(*converted));
    return true;
  }
  return false;
}

}  // namespace detail

template <typename M, typename Registrations>
bool TypeDb::bindModule(std::string_view name, Registrations&& registrations) {
  detail::ModuleStatics& statics = detail::moduleStatics<M>();
  ModuleInfo& module = statics.info;
  const ModuleId id{hashStringId(name)};
  if (module.id == id) {
    return false;
  }
  FYRNE_ASSERT(!isFrozen(), "Must bind all modules before starting the first system!");
  statics.name = std::string(name);
  module.id = id;
  module.name = statics.name;
  module.meta = &metaData<M>();
  if (!statics.tracked) {
    statics.tracked = true;
    addResetter(&detail::resetModuleStatics<M>);
  }
  addModule(module);

  const detail::ScopedAssignment<ModuleInfo*> current(m_currentModule, &module);
  registrations(*this);
  return true;
}

template <typename T, typename Members, typename Extra>
bool TypeDb::registerNamed(TypeCategory::Value category, std::string_view name, TypeOptions options,
                           Members& members, Extra&& extra) {
  static_assert(std::is_same_v<T, std::remove_cvref_t<T>> && !std::is_void_v<T>);
  static_assert(!detail::IsContainerSpecialization<T>::value, "containers register with registerContainer");
  TypeInfo& type = detail::typeRecord<T>();
  if (isFrozen() && type.isValid()) {
    return true;
  }
  const TypeId id = makeTypeId(m_currentModule != nullptr ? m_currentModule->name : std::string_view{}, name);
  if (!needsFill(type, id)) {
    return true;
  }

  detail::TypeStatics& statics = detail::typeStatics<T>();
  Attributes& meta = metaData<T>();
  fillNamed(type, statics, meta, id, typeid(T), name, category, sizeof(T), m_currentModule);
  type.flags = detail::kindFlags<T>();
  if (hasOption(options, TypeOptions::kTransient)) {
    type.flags |= TypeFlags::kTransient;
  }
  detail::fillValueFunctions<T>(statics.functions);
  extra(type);  // kind-specific flags, entries and conversions
  trackType<T>();
  addType(type, meta);

  if constexpr (std::is_enum_v<T>) {
    for (std::uint32_t value : detail::enumTable<T>().values) {
      meta.child(value);
    }
  }

  const detail::ScopedAssignment<const TypeInfo*> parent(m_currentParent, &type);
  TypeBuilder<T> builder(*this);
  members(builder);
  return true;
}

template <typename A, typename... Args>
bool TypeDb::registerAction(std::string_view name, Args&&... args) {
  auto [options, members] = splitArguments<A>(std::forward<Args>(args)...);
  using R = std::remove_cvref_t<typename detail::ActionCall<A>::ReturnType>;
  const bool registered = registerNamed<A>(TypeCategory::kAction, name, options, members, [](TypeInfo& type) {
    type.flags |= TypeFlags::kAction;
    if constexpr (std::is_void_v<R>) {
      type.flags |= TypeFlags::kResultNothing;
      type.resultType = &detail::typeRecord<void>();
    } else if constexpr (detail::IsResult<R>::value) {
      using V = typename detail::IsResult<R>::value_type;
      type.flags |= TypeFlags::kFallible;
      if constexpr (std::is_same_v<V, Nothing>) {
        type.flags |= TypeFlags::kResultNothing;
      }
      type.resultType = &typeInfo<V>();
    } else {
      type.resultType = &typeInfo<R>();
    }
    type.functions->callAsAction = &detail::callAsAction<A>;
  });
  if (hasOption(options, TypeOptions::kWorkerSafe)) {
    addFlags(detail::typeRecord<A>(), TypeFlags::kWorkerSafe);
  }
  return registered;
}

template <typename E, typename... Args>
bool TypeDb::registerEnum(std::string_view name, std::initializer_list<EnumValue<E>> values, Args&&... args) {
  static_assert(std::is_enum_v<E>);
  auto [options, members] = splitArguments<E>(std::forward<Args>(args)...);
  std::vector<EnumValue<E>> entries(values);
  return registerNamed<E>(TypeCategory::kPrimitive, name, options, members, [this, &entries](TypeInfo& type) {
    detail::enumTable<E>().assign(entries);
    type.functions->getEnumName = &detail::enumName<E>;
    type.functions->getEnumValues = &detail::enumValues<E>;
    registerEnumConversions<E>();
  });
}

template <typename C>
bool TypeDb::registerContainer(std::string_view name, TypeOptions options) {
  static_assert(detail::IsContainerSpecialization<C>::value, "registerContainer takes Array<X> or Dictionary<X>");
  using X = typename detail::ContainerElement<C>::type;
  using Base = typename detail::ContainerBase<C>::type;
  TypeInfo& type = detail::typeRecord<C>();
  if (isFrozen() && type.isValid()) {
    return true;
  }
  const TypeId id = makeTypeId({}, name);
  if (!needsFill(type, id)) {
    return true;
  }
  if constexpr (!std::is_same_v<X, Any>) {
    const TypeInfo* containerType = &detail::typeRecord<Base>();
    FYRNE_ASSERT(containerType->isValid(), "  Can't bind container specialization, base type must be valid!");
  }

  detail::TypeStatics& statics = detail::typeStatics<C>();
  Attributes& meta = metaData<C>();
  fillNamed(type, statics, meta, id, typeid(C), name, TypeCategory::kContainer, sizeof(C), nullptr);
  type.flags = detail::kindFlags<C>();
  if (hasOption(options, TypeOptions::kTransient)) {
    type.flags |= TypeFlags::kTransient;
  }
  type.containerType = &detail::typeRecord<Base>();
  type.containedType = &detail::typeRecord<X>();
  detail::fillValueFunctions<C>(statics.functions);
  trackType<C>();
  if constexpr (!std::is_same_v<X, Any>) {
    registerContainerConversions<C>();
  }
  addType(type, meta);
  return true;
}

template <typename T>
bool TypeDb::registerAnonymousType() {
  static_assert(std::is_same_v<T, std::remove_cvref_t<T>> && !std::is_void_v<T>);
  TypeInfo& type = detail::typeRecord<T>();
  const TypeId id = makeAnonymousTypeId(typeid(T).name());
  const TypeInfo& existing = getType(id);
  if (existing.id != type.id || existing.generation != type.generation) {
    FYRNE_ASSERT(false);
  }
  if (type.isValid()) {
    if (id != type.id) {
      FYRNE_ASSERT(false);
    }
    return true;
  }
  FYRNE_ASSERT(!isFrozen());
  detail::TypeStatics& statics = detail::typeStatics<T>();
  fillAnonymous(type, statics, metaData<T>(), id, typeid(T), sizeof(T));
  type.flags = TypeFlags::kAnonymous | TypeFlags::kTransient | detail::kindFlags<T>();
  detail::fillValueFunctions<T>(statics.functions);
  trackType<T>();
  if (!m_types.contains(id)) {
    m_types.emplace(id, &type);
  }
  FYRNE_ASSERT(type.isAnonymous());
  return true;
}

template <typename V>
const TypeInfo& TypeDb::fieldTypeRecord() {
  if constexpr (detail::IsOptional<V>::value) {
    return fieldTypeRecord<typename V::value_type>();
  } else if constexpr (detail::IsContainerSpecialization<V>::value) {
    return typeInfo<V>();
  } else {
    const TypeInfo& type = detail::typeRecord<V>();
    if (!type.isValid()) {
      registerAnonymousType<V>();
    }
    return type;
  }
}

template <typename Owner, typename Access, auto Constraint>
const FieldInfo& TypeDb::bindFieldWith(std::string_view name, FieldOptions options) {
  static_assert(std::is_base_of_v<typename Access::Owner, Owner>, "the field must belong to the registered type");
  using ClassT = Owner;
  using Value = typename Access::Value;
  FYRNE_ASSERT(typeInfo<ClassT>().isValid(), "Tried to bind field on unregistered type");
  TypeInfo& owner = detail::typeRecord<Owner>();
  detail::FieldStatics& statics = detail::fieldStatics<Owner, Access>();
  FieldInfo& field = statics.info;
  if (field.isValid() && field.ownerType == &owner) {
    return field;  // bound already
  }
  const FieldId id{hashStringId(name)};  // a blank throws before anything is written

  if (hasOption(options, FieldOptions::kIndex)) {
    applyIndexField(owner, field);
  }
  statics.name = std::string(name);
  field.id = id;
  field.index = static_cast<std::uint32_t>(owner.fields.size());
  field.name = statics.name;
  field.type = &fieldTypeRecord<Value>();
  field.ownerType = &owner;
  field.isTransient = hasOption(options, FieldOptions::kTransient);
  field.isReadOnly = hasOption(options, FieldOptions::kReadOnly) || Access::kDerived;
  field.isOptional = detail::IsOptional<Value>::value;
  field.meta = &statics.meta;
  field.functions = &statics.functions;
  detail::finishFieldInfo(field, statics.fullName);
  detail::FieldOps<Owner, Access>::fill(statics.functions);
  // Decided by the argument's type: comparing a function pointer with null is no constant
  // expression under some sanitizer instrumentation.
  if constexpr (!std::is_null_pointer_v<decltype(Constraint)>) {
    using Ops = detail::FieldOps<Owner, Access>;
    statics.functions.setter = &Ops::template constrainedSetter<Constraint>;
    statics.functions.getter = &Ops::template constrainedGetter<Constraint>;
    statics.functions.constraint = &Ops::template constrain<Constraint>;
  }
  if (!statics.tracked) {
    statics.tracked = true;
    addResetter(&detail::resetFieldStatics<Owner, Access>);
  }
  owner.fields.push_back(&field);
  // Kept ordered by name as fields arrive, so the serializers need not sort them on every value.
  std::vector<std::uint32_t>& byName = owner.fieldsByName;
  byName.insert(std::upper_bound(byName.begin(), byName.end(), field.name,
                                 [&owner](std::string_view fieldName, std::uint32_t position) {
                                   return fieldName < owner.fields[position]->name;
                                 }),
                field.index);
  addField(field);
  return field;
}

template <typename S, typename T, auto Rule>
void TypeDb::registerConversion() {
  static_assert(std::is_same_v<decltype(Rule(std::declval<const S&>())), std::optional<T>>,
                "a conversion rule is a function std::optional<T>(const S&)");
  FYRNE_ASSERT(!isFrozen());
  detail::ConversionIndex<T>::get().to.insert_or_assign(&detail::typeRecord<S>(), &detail::convertAnyWith<S, T, Rule>);
  detail::ConversionIndex<S>::get().from.insert_or_assign(&detail::typeRecord<T>(),
                                                          &detail::convertValueWith<S, T, Rule>);
  TypeFunctions& functions = detail::typeStatics<T>().functions;
  functions.convertFrom = &detail::convertFromIndex<T>;
  functions.canConvertFrom = &detail::canConvertFromIndex<T>;
  trackType<S>();
  trackType<T>();
}

template <typename C>
void TypeDb::registerContainerConversions() {
  using Base = typename detail::ContainerBase<C>::type;
  registerConversion<C, Base, &detail::toAnyContainer<C>>();
  registerConversion<Base, C, &detail::fromAnyContainer<C>>();
}

namespace detail {

// Registers Array<X> or Dictionary<X> on first use: X first (anonymously when nobody
// registered it), then the specialization, named after X, or anonymously when X is anonymous.
// While it runs, X's module is the current module, so the container is listed there. Returns
// whether it registered anything.
template <typename C>
bool bindContainerSpecialization() {
  using X = typename ContainerElement<C>::type;
  using Base = typename ContainerBase<C>::type;
  TypeDb& db = TypeDb::instance();
  TypeInfo& type = typeRecord<C>();
  if (type.isValid() && (!type.isAnonymous() || db.isFrozen())) {
    return false;
  }
  const TypeInfo* containerType = &typeRecord<Base>();
  FYRNE_ASSERT(containerType->isValid(), "  Can't bind container specialization, base type must be valid!");
  if constexpr (std::is_same_v<X, Any>) {
    return false;  // the generic container itself is registered by the core registration
  } else {
    const TypeInfo& element = typeRecord<X>();
    if (!element.isValid()) {
      db.fieldTypeRecord<X>();
      if (!element.isValid()) {
        return false;
      }
    }
    const ScopedAssignment<ModuleInfo*> current(db.m_currentModule, element.module);
    bool bindRes = false;
    if (element.isAnonymous()) {
      bindRes = db.registerAnonymousType<C>();
    } else {
      type.containerType = containerType;
      type.containedType = &element;
      const TypeOptions options = element.isTransient() ? TypeOptions::kTransient : TypeOptions::kNone;
      bindRes = db.registerContainer<C>(containerTypeName<C>(), options);
    }
    FYRNE_ASSERT(bindRes);
    return true;
  }
}

}  // namespace detail
}  // namespace fyrne

#include "fyrne/TypeBuilder.h"
#include "fyrne/detail/EnumConversions.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
