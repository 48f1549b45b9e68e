#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptBindings.h"

// Binds native classes into a script state. Each class has a class table (the metatable of its
// objects), a const table (the metatable of its read-only objects) and a static table (the
// global of its name). Members are found through the class table and those of its bases;
// properties without a setter are read-only: assigning one raises "'%s' is read-only",
// assigning an unknown key goes to the class's newindex fallback, without one it raises
// "no writable member '%s'". Objects print as "{Name}: 0x{address}" unless the class registers
// "__tostring".

namespace fyrne::script {

// A reference to a script table; the per-instance table that a wrapped class hands to the
// methods registered with addInstanceTableFunction. Bound as the class "InstanceTable".
struct LuaInstanceTable {
  ScriptRef table;
};

// What a bound function returns when it has pushed its results onto the stack itself.
struct Pushed {
  int count = 0;
};

namespace detail {

// One candidate of a bound function. `arity` counts the script arguments after the object or
// class table; `check` tells whether the argument types fit; `call` decodes, calls and pushes
// the results, throwing ScriptError on failure.
struct Overload {
  int arity = 0;
  bool (*check)(lua_State* L, int first) = nullptr;
  std::function<int(lua_State* L, int first)> call;
};

// Pushes a C function running the overloads: one is called directly; of several, the first
// whose arity and argument types fit and that does not raise wins, else the combined error
// "All %d overloads of %s returned an error:" with one line per candidate. `first` is the stack
// index of the first decoded argument, `excluded` the number of leading arguments left out of
// the arity (the object or class table).
void pushOverloads(lua_State* L, std::string name, int first, int excluded, std::vector<Overload> overloads);

// "Error decoding argument #%d: %s": `position` counts the arguments of the bound function
// from 1 (for members the object is #1; a constructor's class table is not counted).
class ArgumentError : public ScriptError {
public:
  ArgumentError(int position, LuaErrorCode code);
  int position() const noexcept { return m_position; }
  LuaErrorCode code() const noexcept { return m_code; }

private:
  int m_position;
  LuaErrorCode m_code;
};

[[noreturn]] void throwArgumentError(int position, LuaErrorCode code);

// ---- arguments --------------------------------------------------------------------------------

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename R>
R takeRead(LuaResult<R> read, int position) {
  if (!read) {
    throwArgumentError(position, read.code());
  }
  return std::move(*read);
}

// How one parameter of a bound function is read: its stack slots, its type test and its value.
template <typename A, typename = void>
struct Arg {
  using U = std::remove_cvref_t<A>;
  static constexpr int kSlots = 1;
  static bool check(lua_State* L, int index) {
    if constexpr (std::is_same_v<U, bool>) {
      return true;
    } else if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
      return lua_type(L, index) == LUA_TNUMBER;
    } else if constexpr (std::is_same_v<U, std::string>) {
      return lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER;
    } else if constexpr (std::is_same_v<U, std::string_view>) {
      return lua_type(L, index) == LUA_TSTRING;
    } else if constexpr (std::is_same_v<U, ScriptRef>) {
      return true;
    } else {
      return script::toConstObject<U>(L, index) != nullptr;
    }
  }
  static decltype(auto) get(lua_State* L, int index) {
    if constexpr (std::is_same_v<U, bool>) {
      return readBool(L, index);
    } else if constexpr (std::is_same_v<U, int>) {
      return takeRead(readInt(L, index), index);
    } else if constexpr (std::is_same_v<U, unsigned int>) {
      return takeRead(readUnsigned(L, index), index);
    } else if constexpr (std::is_same_v<U, long long>) {
      return takeRead(readInt64(L, index), index);
    } else if constexpr (std::is_same_v<U, unsigned long long>) {
      return takeRead(readUnsigned64(L, index), index);
    } else if constexpr (std::is_same_v<U, float>) {
      return takeRead(readFloat(L, index), index);
    } else if constexpr (std::is_same_v<U, double>) {
      return takeRead(readDouble(L, index), index);
    } else if constexpr (std::is_enum_v<U>) {
      return static_cast<U>(takeRead(readUnsigned(L, index), index));
    } else if constexpr (std::is_same_v<U, std::string>) {
      return takeRead(readString(L, index), index);
    } else if constexpr (std::is_same_v<U, std::string_view>) {
      return takeRead(readStringView(L, index), index);
    } else if constexpr (std::is_same_v<U, ScriptRef>) {
      return lua_isnone(L, index) ? ScriptRef() : ScriptRef(L, index);
    } else if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>) {
      U* object = script::toObject<U>(L, index);
      if (object == nullptr) {
        throwArgumentError(index, LuaErrorCode::kInvalidTypeCast);
      }
      return static_cast<U&>(*object);
    } else {
      const U* object = script::toConstObject<U>(L, index);
      if (object == nullptr) {
        throwArgumentError(index, LuaErrorCode::kInvalidTypeCast);
      }
      if constexpr (std::is_reference_v<A>) {
        return static_cast<const U&>(*object);
      } else {
        return U(*object);
      }
    }
  }
};

// The script state the function runs in; takes no stack slot.
template <>
struct Arg<lua_State*> {
  static constexpr int kSlots = 0;
  static bool check(lua_State*, int) { return true; }
  static lua_State* get(lua_State* L, int) { return L; }
};

// Pointers to bound objects.
template <typename A>
struct Arg<A, std::enable_if_t<std::is_pointer_v<A> && !std::is_same_v<A, lua_State*>>> {
  using P = std::remove_pointer_t<A>;
  using U = std::remove_const_t<P>;
  static constexpr int kSlots = 1;
  static bool check(lua_State* L, int index) {
    return std::is_const_v<P> ? script::toConstObject<U>(L, index) != nullptr : script::toObject<U>(L, index) != nullptr;
  }
  static A get(lua_State* L, int index) {
    A object = nullptr;
    if constexpr (std::is_const_v<P>) {
      object = script::toConstObject<U>(L, index);
    } else {
      object = script::toObject<U>(L, index);
    }
    if (object == nullptr) {
      throwArgumentError(index, LuaErrorCode::kInvalidTypeCast);
    }
    return object;
  }
};

template <typename... A>
constexpr int slotCount() {
  return (0 + ... + Arg<A>::kSlots);
}

// The stack offset of parameter I.
template <std::size_t I, typename... A>
constexpr int slotOffset() {
  constexpr int slots[] = {Arg<A>::kSlots..., 0};
  int offset = 0;
  for (std::size_t i = 0; i < I; ++i) {
    offset += slots[i];
  }
  return offset;
}

template <typename... A, std::size_t... I>
bool checkArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
  return (true && ... && Arg<A>::check(L, first + slotOffset<I, A...>()));
}

// ---- results ------------------------------------------------------------------------------------

inline void throwOnPushError(LuaErrorCode code) {
  if (code != LuaErrorCode::kOk) {
    throw ScriptError(std::string(errorText(code)));
  }
}

template <typename R>
int pushResult(lua_State* L, R&& result) {
  using U = std::remove_cvref_t<R>;
  if (!makeRoom(L, 1)) {
    throw ScriptError(std::string(errorText(LuaErrorCode::kStackOverflow)));
  }
  if constexpr (std::is_same_v<U, Pushed>) {
    return result.count;
  } else if constexpr (std::is_same_v<U, bool>) {
    lua_pushboolean(L, result ? 1 : 0);
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    pushInteger(L, static_cast<long long>(result));
  } else if constexpr (std::is_integral_v<U>) {
    pushUnsigned(L, static_cast<unsigned long long>(result));
  } else if constexpr (std::is_enum_v<U>) {
    pushInteger(L, static_cast<long long>(result));
  } else if constexpr (std::is_floating_point_v<U>) {
    lua_pushnumber(L, static_cast<lua_Number>(result));
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    pushText(L, result);
  } else if constexpr (std::is_same_v<U, const char*>) {
    lua_pushstring(L, result);
  } else if constexpr (std::is_same_v<U, ScriptRef>) {
    if (result.valid()) {
      result.push(L);
    } else {
      lua_pushnil(L);
    }
  } else if constexpr (IsOptional<U>::value) {
    if (!result.has_value()) {
      lua_pushnil(L);
    } else {
      return pushResult(L, std::move(*result));
    }
  } else if constexpr (std::is_pointer_v<U>) {
    if (result == nullptr) {
      lua_pushnil(L);
    } else {
      throwOnPushError(pushPointer(L, result));
    }
  } else if constexpr (IsSharedPtr<U>::value) {
    if (result == nullptr) {
      lua_pushnil(L);
    } else {
      throwOnPushError(pushShared(L, std::forward<R>(result)));
    }
  } else {
    throwOnPushError(pushObject<U>(L, std::forward<R>(result)));
  }
  return 1;
}

// ---- signatures -------------------------------------------------------------------------------

template <typename F>
struct Signature : Signature<decltype(&F::operator())> {};
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Args = std::tuple<A...>;
};
template <typename R, typename... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

// Member function pointers become callables taking the object first.
template <typename R, typename C, typename... A>
auto adapt(R (C::*member)(A...)) {
  return [member](C& self, A... args) -> R { return (self.*member)(std::forward<A>(args)...); };
}
template <typename R, typename C, typename... A>
auto adapt(R (C::*member)(A...) const) {
  return [member](const C& self, A... args) -> R { return (self.*member)(std::forward<A>(args)...); };
}
template <typename R, typename C, typename... A>
auto adapt(R (C::*member)(A...) noexcept) {
  return [member](C& self, A... args) -> R { return (self.*member)(std::forward<A>(args)...); };
}
template <typename R, typename C, typename... A>
auto adapt(R (C::*member)(A...) const noexcept) {
  return [member](const C& self, A... args) -> R { return (self.*member)(std::forward<A>(args)...); };
}
template <typename F>
auto adapt(F function) {
  return function;
}

template <typename F, typename R, typename... A>
Overload makeOverload(F function, int selfSlots, std::tuple<A...>*) {
  Overload overload;
  overload.arity = slotCount<A...>() - selfSlots;
  overload.check = [](lua_State* L, int first) { return checkArgs<A...>(L, first, std::index_sequence_for<A...>{}); };
  overload.call = [function = std::move(function)](lua_State* L, int first) mutable -> int {
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> int {
      using Args = std::tuple<decltype(Arg<A>::get(L, 0))...>;
      // Arguments are read at their stack index; their errors count from the first argument.
      Args args = [&]() -> Args {
        try {
          return Args{Arg<A>::get(L, first + slotOffset<I, A...>())...};
        } catch (const ArgumentError& error) {
          if (first == 1) {
            throw;
          }
          throwArgumentError(error.position() - first + 1, error.code());
        }
      }();
      if constexpr (std::is_void_v<R>) {
        function(std::forward<decltype(Arg<A>::get(L, 0))>(std::get<I>(args))...);
        return 0;
      } else {
        return pushResult(L, function(std::forward<decltype(Arg<A>::get(L, 0))>(std::get<I>(args))...));
      }
    }(std::index_sequence_for<A...>{});
  };
  return overload;
}

// An overload of a callable (or member function pointer); `selfSlots` of its parameters are
// not counted in its arity.
template <typename F>
Overload overloadOf(F function, int selfSlots) {
  auto callable = adapt(std::move(function));
  using S = Signature<std::decay_t<decltype(callable)>>;
  return makeOverload<decltype(callable), typename S::Result>(std::move(callable), selfSlots,
                                                               static_cast<typename S::Args*>(nullptr));
}

// Whether the first parameter of the callable takes a const object.
template <typename F>
constexpr bool takesConstSelf() {
  using Callable = decltype(adapt(std::declval<F>()));
  using First = std::tuple_element_t<0, typename Signature<std::decay_t<Callable>>::Args>;
  if constexpr (std::is_pointer_v<First>) {
    return std::is_const_v<std::remove_pointer_t<First>>;
  } else {
    return std::is_const_v<std::remove_reference_t<First>>;
  }
}

// The class tables of one class while it is registered; the part of the binder that does not
// depend on the native class. Opening pushes the const, class and static tables.
class ClassBuilder {
public:
  ClassBuilder(lua_State* L, const void* key, const void* constKey, std::string_view scriptName,
               std::string_view implName);
  ClassBuilder(const ClassBuilder&) = delete;
  ClassBuilder& operator=(const ClassBuilder&) = delete;
  ~ClassBuilder();

  lua_State* state() const noexcept { return m_L; }
  void addParent(const void* parentKey, void* (*cast)(void*));
  // A member of the class (and of the const table when `isConst`); "__gc" is not registered
  // but still listed.
  void addMember(std::string_view name, bool isConst, bool instanceTable, std::vector<Overload> overloads);
  void addProperty(std::string_view name, Overload getter);
  void addSetter(std::string_view name, Overload setter);
  void addIndexFallback(Overload fallback);
  void addNewIndexFallback(Overload fallback);
  void addConstructors(std::vector<Overload> overloads);
  void addStaticFunction(std::string_view name, std::vector<Overload> overloads);
  void addStaticProperty(std::string_view name, Overload getter);
  // Builds the wrapper machinery and the global constructor function of the script name.
  void endClass();
  // Closes the class without wrapper machinery.
  void closePlainly();

private:
  void close();

  lua_State* m_L;
  const void* m_key;
  int m_base;  // stack height below the three tables
  std::string m_scriptName;
  std::string m_implName;
  std::vector<std::string> m_metamethods;
  std::vector<std::pair<std::string, bool>> m_methods;
  std::vector<std::string> m_properties;
  bool m_open = true;
};

// The script name that native code wraps objects of T in (wrapInstance); empty when none.
template <typename T>
std::string& wrappedClassName() {
  static std::string name;
  return name;
}

// Pushes a new wrapper of the implementation object on top through the global constructor
// function of `scriptName`; throws ScriptError on failure.
ScriptRef wrapTop(lua_State* L, std::string_view scriptName);

}  // namespace detail

// The binder of one native class T. Plain classes use their script name for the class and are
// closed with closePlainly(); wrapped classes register T under an implementation name and end
// with endClass(), which makes the script name a global constructor of read-only wrappers.
template <typename T>
class LuaClassBinder {
public:
  // Opens (or reopens) the class in `_G`; a registered, non-anonymous T puts its type id under
  // "_ti".
  LuaClassBinder(lua_State* L, std::string_view name) : LuaClassBinder(L, name, name) {}
  LuaClassBinder(lua_State* L, std::string_view scriptName, std::string_view implName)
      : m_builder(L, detail::classKey<T>(), detail::constClassKey<T>(), scriptName, implName) {
    const TypeInfo& type = typeInfo<T>();
    if (type.isValid() && !type.isAnonymous()) {
      setClassTypeId(L, type.id);
    }
  }

  // Makes the members of the bound class Base reachable from objects of T.
  template <typename Base>
  LuaClassBinder& deriveFrom() {
    static_assert(std::is_base_of_v<Base, T>);
    m_builder.addParent(detail::classKey<Base>(),
                        [](void* object) -> void* { return static_cast<Base*>(static_cast<T*>(object)); });
    return *this;
  }

  // A member: member function pointers, or callables taking the object (T&, const T&, T* or
  // const T*) first. Several functions make an overload set, tried in this order.
  template <typename F, typename... More>
  LuaClassBinder& addFunction(std::string_view name, F function, More... more) {
    constexpr bool isConst = (detail::takesConstSelf<F>() && ... && detail::takesConstSelf<More>());
    std::vector<detail::Overload> overloads;
    overloads.push_back(detail::overloadOf(std::move(function), 1));
    (overloads.push_back(detail::overloadOf(std::move(more), 1)), ...);
    m_builder.addMember(name, isConst, false, std::move(overloads));
    return *this;
  }

  // A member that receives the wrapper's instance table: a callable taking (object,
  // LuaInstanceTable, further arguments...). Never a metamethod.
  template <typename F>
  LuaClassBinder& addInstanceTableFunction(std::string_view name, F function) {
    std::vector<detail::Overload> overloads;
    overloads.push_back(detail::overloadOf(std::move(function), 1));
    m_builder.addMember(name, detail::takesConstSelf<F>(), true, std::move(overloads));
    return *this;
  }

  // A read-only property: a member function pointer or a callable taking the const object.
  template <typename G>
  LuaClassBinder& addProperty(std::string_view name, G getter) {
    m_builder.addProperty(name, detail::overloadOf(std::move(getter), 1));
    return *this;
  }

  // A read-write property: the getter and a setter taking (object, value).
  template <typename G, typename S>
  LuaClassBinder& addProperty(std::string_view name, G getter, S setter) {
    m_builder.addProperty(name, detail::overloadOf(std::move(getter), 1));
    m_builder.addSetter(name, detail::overloadOf(std::move(setter), 1));
    return *this;
  }

  // Answers reads of keys that name no member or property: a callable taking (const object,
  // key as ScriptRef, ...).
  template <typename F>
  LuaClassBinder& addIndexFallback(F function) {
    m_builder.addIndexFallback(detail::overloadOf(std::move(function), 1));
    return *this;
  }

  // Answers writes of keys that name no property: a callable taking (object, key as
  // ScriptRef, value as ScriptRef, ...) or reading them from the stack (2 and 3).
  template <typename F>
  LuaClassBinder& addNewIndexFallback(F function) {
    m_builder.addNewIndexFallback(detail::overloadOf(std::move(function), 1));
    return *this;
  }

  // Makes the class callable: factories returning T or std::shared_ptr<T>, tried as overloads.
  template <typename... F>
  LuaClassBinder& addConstructors(F... factories) {
    std::vector<detail::Overload> overloads;
    (overloads.push_back(detail::overloadOf(std::move(factories), 0)), ...);
    m_builder.addConstructors(std::move(overloads));
    return *this;
  }

  // A function of the static table (called with a dot: `Name.f(...)`). Several functions make
  // an overload set, tried in this order.
  template <typename F, typename... More>
  LuaClassBinder& addStaticFunction(std::string_view name, F function, More... more) {
    std::vector<detail::Overload> overloads;
    overloads.push_back(detail::overloadOf(std::move(function), 0));
    (overloads.push_back(detail::overloadOf(std::move(more), 0)), ...);
    m_builder.addStaticFunction(name, std::move(overloads));
    return *this;
  }

  // A read-only property of the static table (`Name.p`): each read calls the getter, a
  // callable without arguments; assigning it raises "'%s' is read-only", also once the
  // state is sandboxed.
  template <typename G>
  LuaClassBinder& addStaticProperty(std::string_view name, G getter) {
    m_builder.addStaticProperty(name, detail::overloadOf(std::move(getter), 0));
    return *this;
  }

  // Records the script name under which wrapInstance wraps objects of T. Every binding of a
  // state records the same name; it is written only when it changes, so that states bound on
  // worker threads (script actions) only read it.
  LuaClassBinder& recordWrappedName(std::string_view scriptName) {
    if (detail::wrappedClassName<T>() != scriptName) {
      detail::wrappedClassName<T>() = std::string(scriptName);
    }
    return *this;
  }

  // Ends a wrapped class. A metamethod other than "__tostring", "__pairs" and "__len" is an
  // assertion.
  void endClass() { m_builder.endClass(); }
  // Ends a plain class.
  void closePlainly() { m_builder.closePlainly(); }

private:
  detail::ClassBuilder m_builder;
};

// A new wrapper of the object in the wrapped class whose script name T's registration recorded.
// Throws ScriptError "Wrapped class not bound" when none was recorded and "Failed to create
// instance of wrapped class" when its constructor fails.
template <typename T>
ScriptRef wrapInstance(lua_State* L, std::shared_ptr<T> object) {
  const std::string& name = detail::wrappedClassName<T>();
  if (name.empty()) {
    throw ScriptError("Wrapped class not bound");
  }
  detail::throwOnPushError(pushShared(L, std::move(object)));
  return detail::wrapTop(L, name);
}

// A class as registered in a state: its implementation name and the type id under "_ti" (0
// without one).
struct RegisteredClass {
  std::string name;
  TypeId typeId{0};
};

// The classes registered in the state so far, in the order they were first opened (reopening a
// class adds nothing). Kept for tests of the binding order.
std::vector<RegisteredClass> registeredClasses(lua_State* L);

// Pushes a C function running the callable with the script arguments from #1 on; its failures
// are raised as script errors.
template <typename F>
void pushFunction(lua_State* L, std::string name, F function) {
  std::vector<detail::Overload> overloads;
  overloads.push_back(detail::overloadOf(std::move(function), 0));
  detail::pushOverloads(L, std::move(name), 1, 0, std::move(overloads));
}

}  // namespace fyrne::script
