#pragma once

struct lua_State;

namespace fyrne::script {

// How makeReadOnly seals a table.
enum class ReadOnlyForm {
  // The table's contents move into a hidden table; the emptied table reads through to it and
  // refuses every write.
  kTable,
  // For a metatable that the VM reads directly (the strings' one): the table stays as it is
  // and `getmetatable` hands out a read-only view of it instead.
  kHiddenMetatable,
};

// Makes the table at `index` read-only: writes, `rawset`, `setmetatable` and the table library's
// writers raise "attempt to modify a readonly table"; every read answers as before. A table
// that is read-only already stays as it is.
void makeReadOnly(lua_State* L, int index, ReadOnlyForm form = ReadOnlyForm::kTable);

// Marks the metatable at `index` as one whose "__newindex" refuses every write with a message
// of its own; a table with this metatable keeps that "__newindex" when it is made read-only,
// so its writes still say why they are refused.
void keepNewIndexWhenReadOnly(lua_State* L, int index);

// Whether the value at `index` is a table made read-only by makeReadOnly.
bool isReadOnly(lua_State* L, int index);

// What `getmetatable` gives for a sealed metatable.
inline constexpr const char* kSealedMetatable = "sealed";

// Protects the metatable at `index`: its "__metatable" becomes kSealedMetatable, so
// `getmetatable` gives that text instead of the table and `setmetatable` fails.
void sealMetatable(lua_State* L, int index);

// Seals the metatable of every read-only table of the state, those made later included, so that
// no chunk can reach what a read-only table reads through.
void sealReadOnlyTables(lua_State* L);

// Whether sealReadOnlyTables ran on the state.
bool isSealed(lua_State* L);

// Lets the base functions rawget, rawset, rawlen, next, getmetatable and setmetatable of the
// state know read-only tables. Every ScriptState runs it when it opens its libraries.
void installReadOnlySupport(lua_State* L);

}  // namespace fyrne::script
