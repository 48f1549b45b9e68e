#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>

#include "fyrne/fwd.h"

namespace fyrne::detail {

// Installs the toJson and fromJson entries of the core primitives, in this order: Bool, Int32,
// UInt32, Int64, UInt64, Float32, Float64, String, Path, TimePoint, ByteSize. The serializer
// then writes and reads these types directly instead of through its conversion chain. Each
// type must be registered and the database not yet frozen (both asserted).
//
// JSON forms: booleans, numbers and texts as themselves (a Float32 widened to double); a Path
// as its text, null when invalid; a ByteSize as its unsigned count; a TimePoint as unsigned
// whole seconds since 1970 when it is a whole second not before 1970, otherwise as its
// "%FT%TZ" text with the nanoseconds, so that every time point reads back unchanged. Reading uses the JSON library's
// conversions, whose type errors ("type must be number, but is string") pass to the caller.
void installCoreJsonConverters(TypeDb& db);

class PackedValue;

// Reads an indexed MessagePack value into a value made by the type's factory.
using PackedReader = void (*)(const PackedValue& in, Any& target);

// For a type whose fromJson entry is one of the converters above: the same reader for indexed
// MessagePack values, which reads a value as that entry reads the library's document of it (the
// same result, the same errors) without building that document. Null for any other type.
PackedReader corePackedReader(const TypeInfo& type);

// Makes a value of the type from a value of either document form.
template <typename J>
using CoreMaker = Any (*)(const J& in, const TypeInfo& type);

// For a core type read by its converter above into a value of its own kind (Bool, Int32, UInt32,
// Int64, UInt64, Float32, Float64, String, Path): the value that the type's factory filled by that
// converter holds, made directly (the same value, the same errors). Null for any other type.
template <typename J>
CoreMaker<J> coreMaker(const TypeInfo& type);

// Reads a value of either document form into an object of the type's own kind at `target`, as
// the type's converter above reads it (the same value, the same errors); false, leaving the target
// alone, for a form only the converter reads (a TimePoint given as text).
template <typename J>
using CoreStorer = bool (*)(const J& in, const TypeInfo& type, void* target);

// For the types coreMaker serves, TimePoint and ByteSize: the reader into the type's own kind.
// Null for any other type.
template <typename J>
CoreStorer<J> coreStorer(const TypeInfo& type);

// The text of a string value; anything else raises the String converter's type error.
template <typename J>
std::string_view coreText(const J& in);

// Instantiated in CoreJsonConverters.cpp for both document forms.
extern template CoreMaker<nlohmann::json> coreMaker<nlohmann::json>(const TypeInfo&);
extern template CoreMaker<PackedValue> coreMaker<PackedValue>(const TypeInfo&);
extern template CoreStorer<nlohmann::json> coreStorer<nlohmann::json>(const TypeInfo&);
extern template CoreStorer<PackedValue> coreStorer<PackedValue>(const TypeInfo&);
extern template std::string_view coreText<nlohmann::json>(const nlohmann::json&);
extern template std::string_view coreText<PackedValue>(const PackedValue&);

}  // namespace fyrne::detail
