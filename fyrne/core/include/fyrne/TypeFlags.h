#pragma once

#include <cstdint>

namespace fyrne {

// The bits of TypeInfo::flags. The values are part of the type records that scripts and
// tools read, so they never change.
struct TypeFlags {
  enum Value : std::uint32_t {
    kNone = 0,
    kTransient = 0x1,       // values are not saved; scripts see no fields of it
    kStruct = 0x2,          // a class or struct (containers are registered without it)
    kEmpty = 0x4,           // an empty class
    kEnum = 0x8,            // an enumeration
    kAction = 0x10,         // an action
    kResultNothing = 0x20,  // an action that yields no value
    kFallible = 0x40,       // an action whose body returns a Result
    kWorkerSafe = 0x80,     // an action that may run directly on a worker thread
    kAnonymous = 0x100,     // registered without a name
    kAny = 0x200,           // fyrne::Any itself
    kArithmetic = 0x400,    // an integer, floating-point or boolean type
    kArray = 0x800,         // an fyrne::Array container
    kDictionary = 0x1000,   // an fyrne::Dictionary container
  };
};

// Options of a type registration, named so calls read without positional booleans.
enum class TypeOptions : std::uint32_t {
  kNone = 0,
  kTransient = 0x1,   // sets TypeFlags::kTransient
  kWorkerSafe = 0x2,  // actions only: sets TypeFlags::kWorkerSafe once registered
};

// Options of a field binding.
enum class FieldOptions : std::uint32_t {
  kNone = 0,
  kTransient = 0x1,  // not saved by the serializer, hidden from script iteration
  kReadOnly = 0x2,   // readable, but refused by the framework's writers
  kIndex = 0x4,      // the owner's index field; at most one per type
};

constexpr TypeOptions operator|(TypeOptions a, TypeOptions b) noexcept {
  return static_cast<TypeOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasOption(TypeOptions set, TypeOptions option) noexcept {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(option)) != 0;
}
constexpr FieldOptions operator|(FieldOptions a, FieldOptions b) noexcept {
  return static_cast<FieldOptions>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool hasOption(FieldOptions set, FieldOptions option) noexcept {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(option)) != 0;
}

}  // namespace fyrne
