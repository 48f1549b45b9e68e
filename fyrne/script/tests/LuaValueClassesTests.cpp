/*
 * Checks the Lua faces of ByteSize and Path, first from inside Lua and then from C++. Two tests
 * run tables of chunks, each with either the text it returns or the error it raises. The last test
 * leaves a Lua object on the stack and asks refToAny for different native types, so it covers the
 * conversions that the chunks cannot see.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/script/LuaAny.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using LuaValueClassesTest = ValueTest;

TEST_F(LuaValueClassesTest, ByteSizeFormatsAndConverts) {
  expectChunks({
      {"return ByteSize(1536):toString(16, 3)", "1.5 KiB"},
      {"return ByteSize(1536):toString(32, 3)", "1.54 kB"},
      {"return tostring(ByteSize(1536))", "1.5 KiB"},
      {"return ByteSize(512):toString(32, 5)", "512 B"},
      {"return ByteSize(3500000000):toString(11, 0) .. ' / ' .. ByteSize(3500000000):toString(11, 2)",
       "3 GB / 3.5 GB"},
      {"return ByteSize(999990):toString(32, 3)", "1e+03 kB"},
      {"return ByteSize(500000000):toString(11, 3)", "0.5 GB"},
      {"return ByteSize(1536):toNumber(1) .. ' ' .. ByteSize(1536):toNumber(16)", "1.5 1536.0"},
      {"return ByteSize(0):guessUnit(false) .. ' ' .. ByteSize(0):guessUnit(true) .. ' ' .. "
       "ByteSize(1023):guessUnit() .. ' ' .. ByteSize(1024):guessUnit(nil)",
       "0 8 0 1"},
      {"return ByteSize.suffixFor(0) .. ByteSize.suffixFor(8) .. ByteSize.suffixFor(2)", "BBMiB"},
      {"return ByteSize(1536):toString(Core.ByteSizeDisplayUnit.kAutoBinary, -2)", "1 KiB"},
      // Numbers outside the units never reach the core's suffix table.
      raises("return ByteSize.suffixFor(16)", "Invalid display unit"),
      raises("return ByteSize.suffixFor(6)", "Invalid display unit"),
      raises("return ByteSize(5):toString(7, 3)", "Invalid display unit"),
      raises("return ByteSize(5):toString(64, 3)", "Invalid display unit"),
      {"return ByteSize().value .. ' ' .. ByteSize(4294967295):toString(0, 0)", "0 4294967295 B"},
      {"local s = ByteSize(1) s.value = 2048 return s.value .. ' ' .. tostring(s)", "2048 2 KiB"},
      {"local s = ByteSize(1) s.value = 7 return tostring(s)", "7 B"},
      raises("return ByteSize(3000000000).value", "The native integer can't fit inside a lua integer"),
      raises("local s = ByteSize(1) s.value = -1", "Error decoding argument #2: The native integer can't fit"),
      raises("local s = ByteSize(1) s.other = 1", "no writable member 'other'"),
      raises("return ByteSize(4294967296)", "All 2 overloads of __call returned an error:"),
      raises("return ByteSize(-1)", "All 2 overloads of __call returned an error:"),
      raises("return ByteSize(1.5)", "All 2 overloads of __call returned an error:"),
      {"return dataTypeInfo(ByteSize(1)).fullName", "core.primitives.ByteSize"},
  });
}

// Path() and Path('') differ: the first is not valid and equals only another Path(), and comparing
// a Path with a ByteSize gives false instead of raising. getSibling replaces the last segment,
// while getRelative appends even after a file name, giving a/b/c.txt/x. redactedUrl drops the user
// part, query and fragment, and the slash inside the query value must not be taken for part of the
// path. In the getRelative(5) error the argument is #2 because the colon call passes the path
// itself as #1.
TEST_F(LuaValueClassesTest, PathReadsAndBuildsPaths) {
  expectChunks({
      {"local p = Path('a/b/c.txt') return p.fileName .. ' ' .. p.fileNameWithoutExtension .. ' ' .. "
       "p.fileExtension .. ' ' .. tostring(p.isRelative) .. ' ' .. table.concat(p.segments, ',')",
       "c.txt c txt true a,b,c.txt"},
      {"local p = Path('a/b/c.txt') return tostring(p:getSibling('d')) .. ' ' .. tostring(p:getParent()) .. ' ' .. "
       "tostring(p:getRelative('x'))",
       "a/b/d a/b a/b/c.txt/x"},
      {"local p = Path('res:/x/y') return p.device .. ' ' .. p.root .. ' ' .. tostring(p.isAbsolute) .. ' ' .. "
       "tostring(p.hasDevice)",
       "res / true true"},
      {"local p = Path() return tostring(p.valid) .. '[' .. tostring(p) .. ']' .. #p.segments .. p.fileName", "false[]0"},
      {"return tostring(Path() == Path()) .. tostring(Path('a') == Path('a')) .. tostring(Path('a') == Path()) .. "
       "tostring(Path('a') == Path('b'))",
       "truetruefalsefalse"},
      {"return tostring(Path('a/b'):makeAbsolute(Path('res:/base')))", "res:/base/a/b"},
      {"return Path.redactedUrl('https://u:p@cdn.test/a.png?Signature=ab/cd#f')", "https://cdn.test/a.png"},
      {"return tostring(Path('a/b'):makeAbsolute(Path('res:')))", "res:/a/b"},
      {"return tostring(Path('a') == Path()) .. tostring(Path('') == Path())", "falsefalse"},
      {"return tostring(Path('a') == ByteSize(1)) .. tostring(ByteSize(1) == Path('a'))", "falsefalse"},
      raises("Path('a').valid = false", "'valid' is read-only"),
      {"return tostring(Path().empty) .. tostring(Path().valid)", "truefalse"},
      raises("return Path(Path('a'))", "All 2 overloads of __call returned an error:"),
      raises("return Path(5)", "All 2 overloads of __call returned an error:"),
      raises("return Path('a'):getRelative(5)",
             "Error decoding argument #2: The lua object can't be cast to desired type"),
      raises("Path('a').fileName = 'b'", "'fileName' is read-only"),
      {"return dataTypeInfo(Path('a')).fullName", "core.primitives.Path"},
  });
}

// The requested type decides the conversion: the same Path object comes out as a Path, as its text
// or as an error, depending on the third argument.
TEST_F(LuaValueClassesTest, PathAndByteSizeObjectsConvertThroughTheirHooks) {
  push("Path('res:/a/b')");
  // refToAny leaves the object on the stack, so the calls below can all use index -1 and a single
  // pop ends the group.
  Result<Any> path = refToAny(L, -1, typeInfo<Path>());
  ASSERT_TRUE(path.hasValue());
  EXPECT_EQ(path->tryGet<Path>()->text(), "res:/a/b");
  // Asking for Any names no target, so the object keeps its own type.
  Result<Any> untyped = refToAny(L, -1, typeInfo<Any>());
  ASSERT_TRUE(untyped.hasValue());
  // Compares addresses: the result must refer to the very same TypeInfo object, not just an equal
  // one.
  EXPECT_EQ(&untyped->type(), &typeInfo<Path>());
  Result<Any> text = refToAny(L, -1, typeInfo<std::string>());
  ASSERT_TRUE(text.hasValue()) << text.error().message();
  EXPECT_EQ(*text->tryGet<std::string>(), "res:/a/b");
  // A Path has no way to an int, and the message must name both the expected type and the one
  // found.
  Result<Any> number = refToAny(L, -1, typeInfo<int>());
  ASSERT_FALSE(number.hasValue());
  EXPECT_EQ(number.error().message(),
            "Type mismatch - expected core.primitives.Int32, got core.primitives.Path, conversion not possible.");
  lua_pop(L, 1);
  push("ByteSize(2048)");
  // A ByteSize converts to its plain byte count, 2048 here.
  Result<Any> size = refToAny(L, -1, typeInfo<unsigned long long>());
  ASSERT_TRUE(size.hasValue()) << size.error().message();
  EXPECT_EQ(*size->tryGet<unsigned long long>(), 2048u);
  lua_pop(L, 1);
}

}  // namespace
}  // namespace fyrne::script::test
