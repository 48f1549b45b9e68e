#pragma once

#include <sol/sol.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/script/LuaResult.h"

// The stack layer of the class binder: native objects in userdata whose metatable is the class
// table of their bound class, and the readers of plain values that bound functions and the
// typed values share.

namespace fyrne::script {

namespace detail {

// The registry key of a native class's class table and of its const table.
template <typename T>
const void* classKey() noexcept {
  static const char key = 0;
  return &key;
}
template <typename T>
const void* constClassKey() noexcept {
  static const char key = 0;
  return &key;
}

// The start of every object userdata; the native object follows it in the same block.
struct ObjectHeader {
  void* object = nullptr;
  void (*destroy)(ObjectHeader* header) noexcept = nullptr;  // null when the object is not owned
};

template <typename S>
struct ObjectBlock {
  ObjectHeader header;
  S storage;
};

// Pushes a new userdata of `size` bytes with the class table under `key` as its metatable.
// kStackOverflow when the stack cannot grow, kClassNotRegistered without such a class (nothing
// is pushed then).
LuaResult<ObjectHeader*> newObject(lua_State* L, const void* key, std::size_t size);

// The native object at `index` when it is an object of the class with that key or of a class
// derived from it (const objects only when `allowConst`); null otherwise.
void* toObject(lua_State* L, int index, const void* key, bool allowConst);

// Whether the state has the class with that key.
bool hasClass(lua_State* L, const void* key);

// Gives the userdata on top the metatable kept in the registry under `key`, made on first use
// with `collect` as its "__gc".
void setCollectedMetatable(lua_State* L, const void* key, lua_CFunction collect);

}  // namespace detail

// Pushes a new userdata holding the value, which the garbage collector destroys; scripts see no
// members of it. The stack must have room for two values.
template <typename T>
T* pushCollected(lua_State* L, T value) {
  static_assert(alignof(T) <= alignof(lua_Number) && alignof(T) <= alignof(void*) * 2,
                "over-aligned objects do not fit a Lua userdata");
  static const char key = 0;
  T* object = ::new (lua_newuserdatauv(L, sizeof(T), 0)) T(std::move(value));
  detail::setCollectedMetatable(L, &key, [](lua_State* S) -> int {
    static_cast<T*>(lua_touserdata(S, 1))->~T();
    return 0;
  });
  return object;
}

// Pushes a copy of the object as a userdata of its bound class.
template <typename T>
LuaErrorCode pushObject(lua_State* L, T value) {
  using Block = detail::ObjectBlock<T>;
  // Lua aligns userdata blocks for its numbers and pointers only.
  static_assert(alignof(Block) <= alignof(lua_Number) && alignof(Block) <= alignof(void*) * 2,
                "over-aligned objects do not fit a Lua userdata");
  LuaResult<detail::ObjectHeader*> header = detail::newObject(L, detail::classKey<T>(), sizeof(Block));
  if (!header) {
    return header.code();
  }
  auto* block = reinterpret_cast<Block*>(*header);
  T* object = ::new (static_cast<void*>(&block->storage)) T(std::move(value));
  block->header.object = object;
  block->header.destroy = [](detail::ObjectHeader* h) noexcept { reinterpret_cast<Block*>(h)->storage.~T(); };
  return LuaErrorCode::kOk;
}

// Pushes a userdata referring to the object without owning it; the object must outlive every
// script reference to it. A const object gets the const table.
template <typename T>
LuaErrorCode pushPointer(lua_State* L, T* object) {
  using U = std::remove_const_t<T>;
  const void* key = std::is_const_v<T> ? detail::constClassKey<U>() : detail::classKey<U>();
  LuaResult<detail::ObjectHeader*> header = detail::newObject(L, key, sizeof(detail::ObjectHeader));
  if (!header) {
    return header.code();
  }
  (*header)->object = const_cast<U*>(object);
  return LuaErrorCode::kOk;
}

// Pushes a userdata sharing ownership of the object.
template <typename T>
LuaErrorCode pushShared(lua_State* L, std::shared_ptr<T> object) {
  using Block = detail::ObjectBlock<std::shared_ptr<T>>;
  static_assert(alignof(Block) <= alignof(lua_Number));
  LuaResult<detail::ObjectHeader*> header = detail::newObject(L, detail::classKey<T>(), sizeof(Block));
  if (!header) {
    return header.code();
  }
  auto* block = reinterpret_cast<Block*>(*header);
  auto* held = ::new (static_cast<void*>(&block->storage)) std::shared_ptr<T>(std::move(object));
  block->header.object = held->get();
  block->header.destroy = [](detail::ObjectHeader* h) noexcept {
    reinterpret_cast<Block*>(h)->storage.~shared_ptr<T>();
  };
  return LuaErrorCode::kOk;
}

// The object at `index` when it is one of T's class (or a derived one); null otherwise.
template <typename T>
T* toObject(lua_State* L, int index) {
  return static_cast<T*>(detail::toObject(L, index, detail::classKey<T>(), false));
}
template <typename T>
const T* toConstObject(lua_State* L, int index) {
  return static_cast<const T*>(detail::toObject(L, index, detail::classKey<T>(), true));
}

// Whether the state has a bound class for T.
template <typename T>
bool hasClass(lua_State* L) {
  return detail::hasClass(L, detail::classKey<T>());
}

// ---- plain values ------------------------------------------------------------------------------
// The readers leave the stack as they found it. Integral means a number without fractional part
// (the integer 3 and the float 3.0 alike); NaN and the infinities are not integral.

// kInvalidTypeCast for a non-number; kIntegerOverflow for a number that is not integral or out
// of range.
LuaResult<int> readInt(lua_State* L, int index);
LuaResult<unsigned int> readUnsigned(lua_State* L, int index);
// Int64 and UInt64 read within the 32-bit ranges of Int32 and UInt32.
LuaResult<long long> readInt64(lua_State* L, int index);
LuaResult<unsigned long long> readUnsigned64(lua_State* L, int index);
// kFloatOverflow for a finite number outside the float range.
LuaResult<float> readFloat(lua_State* L, int index);
LuaResult<double> readDouble(lua_State* L, int index);
// nil and false are false, every other value true.
bool readBool(lua_State* L, int index);
// A string (its bytes) or a number (as `tostring` gives it).
LuaResult<std::string> readString(lua_State* L, int index);
// A string only; the view lives as long as the script string.
LuaResult<std::string_view> readStringView(lua_State* L, int index);
// Whether the number at `index` is integral and within [low, high].
bool readsAsIntegral(lua_State* L, int index, double low, double high);

// The text of the number or string at `index` as Lua's `tostring` gives it ("12", "12.5",
// "12.0"); empty for other values.
std::string numberText(lua_State* L, int index);

// Whether the value at `index` can be called: a function, or a value whose metatable holds a
// function under "__call".
bool isCallable(lua_State* L, int index);

// Room for `count` more values; false when the stack cannot grow.
inline bool makeRoom(lua_State* L, int count) {
  return lua_checkstack(L, count) != 0;
}

// Integers as Lua integers; unsigned 64-bit values above 2^63 - 1 as floats.
inline void pushInteger(lua_State* L, long long value) {
  lua_pushinteger(L, static_cast<lua_Integer>(value));
}
inline void pushUnsigned(lua_State* L, unsigned long long value) {
  if (value > static_cast<unsigned long long>(LUA_MAXINTEGER)) {
    lua_pushnumber(L, static_cast<lua_Number>(value));
  } else {
    lua_pushinteger(L, static_cast<lua_Integer>(value));
  }
}
inline void pushText(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

}  // namespace fyrne::script
