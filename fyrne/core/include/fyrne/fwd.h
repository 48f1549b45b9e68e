#pragma once

// Forward declarations of the reflection core, so headers can name these types without
// including each other.

struct lua_State;

namespace fyrne {

class Any;
class ActionContext;
class Attributes;
class Error;
class TypeDb;
struct FieldFunctions;
struct FieldInfo;
struct ModuleInfo;
struct Nothing;
struct TypeFunctions;
struct TypeInfo;

template <typename T>
class Result;
template <typename T>
class Array;
template <typename T>
class Dictionary;
template <typename T>
class TypeBuilder;

}  // namespace fyrne
