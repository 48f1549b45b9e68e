/*
 * Turns compile-time knowledge of a type, an action or a record's field into plain functions that
 * take and return Any, so that callers need only function pointers. fillValueFunctions picks the
 * entries for a whole type; FieldOps::fill picks those for one field, which it reaches through an
 * access policy. The three policies share one shape, and their flags and the presence of ref()
 * decide which entries a field gets. Entries that a type cannot support are left unset, so a
 * caller has to check before calling one. Nothing here keeps state of its own; conversions and
 * enum names are looked up in per-type tables.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Hash.h"
#include "fyrne/Result.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/ConversionIndex.h"
#include "fyrne/detail/EnumTable.h"
#include "fyrne/detail/FieldValueRule.h"
#include "fyrne/detail/TypeTraits.h"

// The generic operations that registrations put into the tables of types and fields. Every
// entry first looks for the present value in its arguments: the T itself, or the content of
// an engaged optional T.

namespace fyrne::detail {

// The type with that id in the type database (defined with it).
const TypeInfo& lookupType(TypeId id) noexcept;

// ---- values -------------------------------------------------------------------------------

template <typename T>
bool valuesEqual(const T& a, const T& b) {
  return a == b;
}

template <typename T>
bool valuesLess(const T& a, const T& b) {
  if constexpr (std::is_enum_v<T>) {
    using U = std::make_unsigned_t<std::underlying_type_t<T>>;
    // Enums order by their unsigned number, so a negative enumerator sorts last: with an int8_t
    // base, -1 compares as 255 and comes after 1.
    return static_cast<U>(a) < static_cast<U>(b);
  } else if constexpr (std::is_pointer_v<T>) {
    // std::less gives pointers a total order; a plain < on function pointers is unspecified.
    return std::less<T>{}(a, b);
  } else {
    return a < b;
  }
}

// 64-bit FNV-1a over the value's bytes: numbers lowest byte first, a negative zero as a
// positive one, texts by their characters; paths and other types by their own hash.
template <typename T>
std::uint64_t hashValue(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return fnv1a64Value(static_cast<std::uint8_t>(value ? 1 : 0));
  } else if constexpr (std::is_floating_point_v<T>) {
    // -0.0 == 0.0 holds although their bytes differ; without this step two equal values would get
    // different hashes.
    const T normalised = value == T(0) ? T(0) : value;
    return fnv1a64Value(normalised);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return fnv1a64Value(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    // Both text types hash through a string_view, so a string and a view with the same characters
    // get the same hash.
    return fnv1a64(std::string_view(value));
  } else {
    return static_cast<std::uint64_t>(value.hash());
  }
}

// ---- type entries ---------------------------------------------------------------------------

template <typename T>
Any typeFactory() {
  if constexpr (std::is_same_v<T, Any>) {
    // For T = Any the value is the Any itself, so an empty one is returned instead of an Any
    // wrapped in another.
    return Any{};
  } else {
    return Any(T{});
  }
}

// False as soon as either side holds no T, so two Anys without a T are not equal to each other.
template <typename T>
bool typeEquals(const Any& a, const Any& b) {
  if constexpr (std::is_same_v<T, Any>) {
    return a.equals(b);
  } else {
    const T* x = Any::tryGet<T>(&a);
    const T* y = Any::tryGet<T>(&b);
    return x != nullptr && y != nullptr && valuesEqual(*x, *y);
  }
}

// An absent value sorts before every present one and two absent ones are equivalent, which keeps
// this a valid sort order: empty < 3 is true, 3 < empty and empty < empty are false.
template <typename T>
bool typeLess(const Any& a, const Any& b) {
  const T* x = Any::tryGet<T>(&a);
  const T* y = Any::tryGet<T>(&b);
  if (x != nullptr && y != nullptr) {
    return valuesLess(*x, *y);
  }
  return x == nullptr && y != nullptr;
}

// The argument must hold a T; unlike typeEquals and typeLess, this has no answer for an absent
// value.
template <typename T>
std::uint64_t typeHash(const Any& a) {
  if constexpr (std::is_same_v<T, Any>) {
    return a.hash();
  } else {
    const T* x = Any::tryGet<T>(&a);
    if (x == nullptr) {
      FYRNE_ASSERT(false);
    }
    return hashValue(*x);
  }
}

template <typename T>
bool typeHasValue(const Any& a) {
  if constexpr (std::is_same_v<T, Any>) {
    return a.hasValue();
  } else {
    return Any::tryGet<T>(&a) != nullptr;
  }
}

template <typename E>
std::string_view enumName(std::uint32_t value) {
  return enumTable<E>().name(value);
}

template <typename E>
const std::vector<std::uint32_t>& enumValues() {
  return enumTable<E>().values;
}

// Gives an empty Any both when no converter is registered for the source's type and when the
// converter found declines this particular value.
template <typename T>
Any convertFromIndex(const Any& source) {
  // The index is keyed by the address of the type's TypeInfo, so a lookup succeeds only with the
  // same object that the converter was registered under.
  const auto& index = ConversionIndex<T>::get().to;
  if (auto it = index.find(&source.type()); it != index.end()) {
    if (std::optional<T> converted = it->second(source)) {
      return Any(std::move(*converted));
    }
  }
  return Any{};
}

// Tells only that a converter exists. convertFromIndex can still come back empty, since a
// converter may decline a value.
template <typename T>
bool canConvertFromIndex(TypeId source) {
  const TypeInfo& type = lookupType(source);
  return type.isValid() && ConversionIndex<T>::get().to.contains(&type);
}

// The entries every registration of T fills: factory, hasValue, and equals, less and hash
// where T has them.
template <typename T>
void fillValueFunctions(TypeFunctions& functions) {
  // Any copies what it is given, hence the copy requirement next to the default constructor; for
  // other types the factory entry is not touched.
  if constexpr (std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>) {
    functions.factory = &typeFactory<T>;
  }
  functions.hasValue = &typeHasValue<T>;
  if constexpr (HasEquality<T>) {
    functions.equals = &typeEquals<T>;
  }
  // Any is excluded because typeLess, unlike typeEquals and typeHash, has no branch for T = Any.
  if constexpr (HasOrder<T> && !std::is_same_v<T, Any>) {
    functions.less = &typeLess<T>;
  }
  if constexpr (HasHash<T>) {
    functions.hash = &typeHash<T>;
  }
}

// ---- actions --------------------------------------------------------------------------------

template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {
  using value_type = T;
};

// Decides in callAsAction whether the stored action runs in place or on a copy.
template <typename A>
concept ConstCallable = requires(const A& action, ActionContext& context) { action(context); };
template <typename A>
concept Callable = requires(A& action, ActionContext& context) { action(context); };

template <typename A>
struct ActionCall {
  static_assert(Callable<A>, "an action needs a call operator taking fyrne::ActionContext&");
  using ReturnType = decltype(std::declval<A&>()(std::declval<ActionContext&>()));
};

// Runs the action held in `action` and wraps what its body returns.
template <typename A>
Result<Any> callAsAction(const Any& action, ActionContext& context) {
  const A* value = Any::tryGet<A>(&action);
  if (value == nullptr) {
    return "Invalid Action type";
  }
  // decltype(auto) keeps the exact return type of the body, so references and void pass through
  // unchanged to the branches below.
  auto call = [&]() -> decltype(auto) {
    if constexpr (ConstCallable<A>) {
      return (*value)(context);
    } else {
      A copy(*value);  // a body that changes its own record works on a copy
      return copy(context);
    }
  };
  using R = typename ActionCall<A>::ReturnType;
  // A body that returns nothing counts as a success with an empty Any.
  if constexpr (std::is_void_v<R>) {
    call();
    return Any{};
  } else if constexpr (IsResult<std::remove_cvref_t<R>>::value) {
    using V = typename IsResult<std::remove_cvref_t<R>>::value_type;
    auto result = call();
    if (result.hasError()) {
      return result.error();
    }
    // A Result<Any> already carries the erased value; wrapping it again would nest one Any in
    // another.
    if constexpr (std::is_same_v<V, Any>) {
      return std::move(result).value();
    } else {
      return Any(std::move(result).value());
    }
  } else {
    // Any other return type is a success value: a body returning a std::string with an error text
    // yields that text as its result. To fail, a body must return a Result.
    return Any(call());
  }
}

// ---- fields ---------------------------------------------------------------------------------

template <typename M>
struct MemberPointerTraits;
// For a member declared in a base class, &Derived::x has the type V Base::*, so Owner is then Base
// and not Derived.
template <typename C, typename V>
struct MemberPointerTraits<V C::*> {
  using Owner = C;
  using Value = V;
};

// A data member.
template <auto Member>
struct MemberAccess {
  using Owner = typename MemberPointerTraits<decltype(Member)>::Owner;
  using Value = std::remove_cv_t<typename MemberPointerTraits<decltype(Member)>::Value>;
  // FieldOps::fill reads these two flags: kWritable installs the setters, kDerived leaves out
  // equals, less and hash.
  static constexpr bool kWritable = true;
  static constexpr bool kDerived = false;
  // The record type is deduced instead of fixed to Owner, so a derived record can be passed for a
  // member that its base declares.
  template <typename O>
  static const Value& get(const O& owner) {
    return owner.*Member;
  }
  // Only this policy has ref(). FieldOps::kMember tests for it to learn whether the field has an
  // address inside the record.
  template <typename O>
  static Value& ref(O& owner) {
    return owner.*Member;
  }
  template <typename O>
  static void set(O& owner, Value&& value) {
    owner.*Member = std::move(value);
  }
};

// Accepts a const member function or a free function taking const C&. Any other form, such as a
// non-const getter, matches no specialisation and does not compile.
template <typename F>
struct GetterTraits;
template <typename C, typename R>
struct GetterTraits<R (C::*)() const> {
  using Owner = C;
  using Value = std::remove_cvref_t<R>;
};
// noexcept is part of a function's type, so without this specialisation a noexcept getter would
// not match.
template <typename C, typename R>
struct GetterTraits<R (C::*)() const noexcept> : GetterTraits<R (C::*)() const> {};
template <typename C, typename R>
struct GetterTraits<R (*)(const C&)> {
  using Owner = C;
  using Value = std::remove_cvref_t<R>;
};
template <typename C, typename R>
struct GetterTraits<R (*)(const C&) noexcept> : GetterTraits<R (*)(const C&)> {};

// A setter must return void; one that returns a reference for chaining, or a bool, matches no
// specialisation.
template <typename F>
struct SetterTraits;
template <typename C, typename P>
struct SetterTraits<void (C::*)(P)> {
  using Owner = C;
  using Value = std::remove_cvref_t<P>;
};
template <typename C, typename P>
struct SetterTraits<void (C::*)(P) noexcept> : SetterTraits<void (C::*)(P)> {};
template <typename C, typename P>
struct SetterTraits<void (*)(C&, P)> {
  using Owner = C;
  using Value = std::remove_cvref_t<P>;
};
template <typename C, typename P>
struct SetterTraits<void (*)(C&, P) noexcept> : SetterTraits<void (*)(C&, P)> {};

// Lets the policies treat member and free functions alike: the record becomes the object of the
// call or its first argument.
template <auto Function, typename O, typename... Args>
decltype(auto) invokeAccessor(O& owner, Args&&... args) {
  if constexpr (std::is_member_function_pointer_v<decltype(Function)>) {
    return (owner.*Function)(std::forward<Args>(args)...);
  } else {
    return Function(owner, std::forward<Args>(args)...);
  }
}

// A value read and written through a getter and a setter of the same type.
template <auto Getter, auto Setter>
struct PropertyAccess {
  using Owner = typename GetterTraits<decltype(Getter)>::Owner;
  using Value = typename GetterTraits<decltype(Getter)>::Value;
  // Types are compared after const and reference are stripped: a getter returning const
  // std::string& fits a setter taking std::string, but an int getter does not fit a long setter.
  static_assert(std::is_same_v<Value, typename SetterTraits<decltype(Setter)>::Value>,
                "the getter and the setter of a field must use the same value type");
  static constexpr bool kWritable = true;
  static constexpr bool kDerived = false;
  template <typename O>
  static Value get(const O& owner) {
    return invokeAccessor<Getter>(owner);
  }
  template <typename O>
  static void set(O& owner, Value&& value) {
    invokeAccessor<Setter>(owner, std::move(value));
  }
};

// A read-only value derived from the record on every read.
template <auto Getter>
struct DerivedAccess {
  using Owner = typename GetterTraits<decltype(Getter)>::Owner;
  using Value = typename GetterTraits<decltype(Getter)>::Value;
  static constexpr bool kWritable = false;
  static constexpr bool kDerived = true;
  template <typename O>
  static Value get(const O& owner) {
    return invokeAccessor<Getter>(owner);
  }
};

// Whether an enum field accepts the unsigned number: only a value of the enum, no gap and
// nothing above the largest value.
template <typename E>
bool enumAdmits(std::uint32_t number) {
  return enumTable<E>().admits(number);
}

// The accessor entries of a field of record Owner reached through Access.
template <typename Owner, typename Access>
struct FieldOps {
  using Value = typename Access::Value;
  static constexpr bool kOptional = IsOptional<Value>::value;
  static constexpr bool kAnyValue = std::is_same_v<Value, Any>;

  // Returns false, with the record unchanged, when the owner holds no Owner or the value does not
  // fit. The value may be moved from on success, so a caller must not rely on its content
  // afterwards.
  static bool setter(Any& owner, Any& value) {
    Owner* record = Any::tryGet<Owner>(&owner);
    if (record == nullptr) {
      return false;
    }
    // An Any field takes whatever arrives, including an empty Any, so it never refuses a value for
    // its type.
    if constexpr (kAnyValue) {
      Access::set(*record, std::move(value));
      return true;
    } else if constexpr (kOptional) {
      using X = typename Value::value_type;
      if (auto* optional = Any::tryGet<Value>(&value)) {
        Access::set(*record, std::move(*optional));
        return true;
      }
      // An empty Any clears an optional field; a field that is not optional has no such case and
      // refuses it below.
      if (value.empty()) {
        Access::set(*record, Value{});
        return true;
      }
      if (const X* plain = Any::tryGet<X>(&value)) {
        Access::set(*record, Value(*plain));
        return true;
      }
      if constexpr (std::is_enum_v<X>) {
        // An enum may also arrive as its unsigned number. It is checked before the cast, because a
        // cast alone would accept numbers that name no enumerator.
        if (const auto* number = Any::tryGet<unsigned int>(&value)) {
          if (!enumAdmits<X>(*number)) {
            return false;  // no value of the enum: refused, not stored
          }
          Access::set(*record, Value(static_cast<X>(*number)));
          return true;
        }
      }
      return false;
    } else {
      if (Value* plain = Any::tryGet<Value>(&value)) {
        Access::set(*record, std::move(*plain));
        return true;
      }
      if constexpr (std::is_enum_v<Value>) {
        // With enumerators 0, 1 and 3, the number 3 is stored, while 2 returns false and the old
        // value stays.
        if (const auto* number = Any::tryGet<unsigned int>(&value)) {
          if (!enumAdmits<Value>(*number)) {
            return false;  // no value of the enum: refused, not stored
          }
          Access::set(*record, static_cast<Value>(*number));
          return true;
        }
      }
      return false;
    }
  }

  using Rule = FieldValueRule<Value>;

  static Any getter(const Any& owner) {
    if (const Owner* record = Any::tryGet<Owner>(&owner)) {
      return Any(Access::get(*record));
    }
    // Without a record the first matching case decides: empty for derived and Any fields, then the
    // rule's fallback, then empty for a type without default, then the default. A plain int field
    // thus reads 0 and an optional one reads disengaged.
    if constexpr (Access::kDerived || kAnyValue) {
      return Any{};
    } else if constexpr (requires { Rule::fallback(); }) {
      return Any(Rule::fallback());
    } else if constexpr (!std::is_default_constructible_v<Value>) {
      // A value type without a default reads as the invalid Any, like a derived field.
      return Any{};
    } else {
      return Any(Value{});
    }
  }

  static bool equals(const Any& a, const Any& b) {
    const Owner* x = Any::tryGet<Owner>(&a);
    const Owner* y = Any::tryGet<Owner>(&b);
    if (x == nullptr || y == nullptr) {
      return false;
    }
    // A rule with its own equal() takes precedence over the type's ==.
    if constexpr (requires(const Value& v) { Rule::equal(v, v); }) {
      return Rule::equal(Access::get(*x), Access::get(*y));
    } else {
      return valuesEqual<Value>(Access::get(*x), Access::get(*y));
    }
  }

  // Both arguments must hold the record; unlike typeLess, no order is defined for an absent one.
  static bool less(const Any& a, const Any& b) {
    const Owner* x = Any::tryGet<Owner>(&a);
    const Owner* y = Any::tryGet<Owner>(&b);
    if (x == nullptr || y == nullptr) {
      FYRNE_ASSERT(false);
    }
    return valuesLess<Value>(Access::get(*x), Access::get(*y));
  }

  static std::uint64_t hash(const Any& a) {
    const Owner* x = Any::tryGet<Owner>(&a);
    if (x == nullptr) {
      FYRNE_ASSERT(false);
    }
    return hashValue<Value>(Access::get(*x));
  }

  // Only optional and Any fields can lack a value. For the others the answer is true without
  // looking at the argument, even if it holds no record.
  static bool hasValue(const Any& a) {
    if constexpr (kOptional || kAnyValue) {
      const Owner* record = Any::tryGet<Owner>(&a);
      if (record == nullptr) {
        return false;
      }
      if constexpr (kOptional) {
        return Access::get(*record).has_value();
      } else {
        return Access::get(*record).hasValue();
      }
    } else {
      return true;
    }
  }

  static constexpr bool kMember = requires(Owner& record) { Access::ref(record); };

  // The pointer leads into the record held by owner, so it is valid only while that record lives
  // and stays in place. Null when there is no record.
  static void* member(Any& owner) {
    Owner* record = Any::tryGet<Owner>(&owner);
    return record == nullptr ? nullptr : &Access::ref(*record);
  }

  // emplace() replaces earlier content: engaging an optional int that holds 5 leaves it at 0. Call
  // it only when a fresh value is wanted.
  static void* engage(Any& owner) {
    Owner* record = Any::tryGet<Owner>(&owner);
    return record == nullptr ? nullptr : &Access::ref(*record).emplace();
  }

  // Changes the stored value in place through ref(), so it can be used only for data members.
  // Without a record it does nothing.
  template <auto Constraint>
  static void constrain(Any& owner) {
    if (Owner* record = Any::tryGet<Owner>(&owner)) {
      Constraint(Access::ref(*record));
    }
  }

  // A constrained field stores what it is given within its bounds.
  template <auto Constraint>
  static bool constrainedSetter(Any& owner, Any& value) {
    // The value is stored first and constrained in place afterwards. With a constraint that clamps
    // to 0..10, setting 15 stores 15, then 10, and returns true; a refused value returns before
    // the constraint runs.
    if (!setter(owner, value)) {
      return false;
    }
    constrain<Constraint>(owner);
    return true;
  }

  // Without a record, a constrained field reads as the default brought within its bounds
  // (its lowest allowed value for a range), never as a value it could not hold.
  template <auto Constraint>
  static Any constrainedGetter(const Any& owner) {
    if (const Owner* record = Any::tryGet<Owner>(&owner)) {
      return Any(Access::get(*record));
    }
    // With a constraint that clamps to 1..10, an int starts at 0 here and is returned as 1.
    Value fallback{};
    Constraint(fallback);
    return Any(std::move(fallback));
  }

  static void fill(FieldFunctions& functions) {
    // Clears every entry, so constrained variants, which this function does not install, have to
    // be put in after it has run.
    functions = FieldFunctions{};
    if constexpr (Access::kWritable) {
      functions.setter = &setter;
      functions.unconstrainedSetter = &setter;
    }
    functions.getter = &getter;
    // Derived and optional fields get no comparison or hash entries; for the rest the value type's
    // rule decides on each of them.
    if constexpr (!Access::kDerived && !kOptional) {
      if constexpr (Rule::kEquals) {
        functions.equals = &equals;
      }
      if constexpr (Rule::kLess && !kAnyValue) {
        functions.less = &less;
      }
      if constexpr (Rule::kHash) {
        functions.hash = &hash;
      }
    }
    functions.hasValue = &hasValue;
    // A field gets at most one of these: engage for an optional data member, member for a plain
    // one. Any fields and those behind a getter get neither. The untaken branches are not
    // instantiated, so policies without ref() still compile.
    if constexpr (kMember && kOptional) {
      functions.engage = &engage;
    } else if constexpr (kMember && !kAnyValue) {
      functions.member = &member;
    }
  }
};

// Checks that the field has its owner and builds its full name, "{owner}.{name}", once.
void finishFieldInfo(FieldInfo& info, std::string& fullNameStorage);

}  // namespace fyrne::detail
