/*
 * Runs short Lua chunks against the type records and compares the text each chunk returns with
 * literal text. The fixture extends the shared value fixture with a bound Inner class and two
 * globals, sampleId and shadeId, through which chunks reach registered types by number. One test
 * goes from typeInfo to fields, enum values and metadata, one reads a field record with null
 * links, and one asks dataTypeInfo which type a Lua value suggests. Lookups that find nothing are
 * expected to give an object with valid false instead of an error, while writes and badly typed
 * metadata keys raise.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "fyrne/FieldInfo.h"
#include "fyrne/script/LuaClassBinder.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

class LuaTypeInfoTest : public ValueTest {
protected:
  // The base SetUp comes first because the lines after it already use L. Inner is bound here so
  // that the expression Inner() in the dataTypeInfo cases yields an object of a bound class.
  void SetUp() override {
    ValueTest::SetUp();
    LuaClassBinder<Inner>(L, "Inner").addConstructors([] { return Inner{}; }).closePlainly();
    setGlobalId("sampleId", typeInfo<Sample>());
    setGlobalId("shadeId", typeInfo<Shade>());
  }

  // lua_setglobal pops the number pushed before it, so the stack ends as it began.
  void setGlobalId(const char* name, const TypeInfo& type) {
    lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(type.id)));
    lua_setglobal(L, name);
  }
};

// Expected texts are plain concatenations: the unknown id 12345 gives "false", id 0, "unknown",
// two zero lengths and an empty enum name, hence "false0unknown00[]". Types looked up twice
// compare equal, but fields[1] taken from two reads of fields does not. atValue goes by enum
// value, not position: 1 finds "Dark shade", and 7 finds nothing yet still returns an object whose
// keys read nil.
TEST_F(LuaTypeInfoTest, TypeInfoFieldInfoAndMetaDataReadTheRecords) {
  expectChunks({
      {"local t = typeInfo(12345) return tostring(t.valid) .. t.id .. t.categoryName .. #t.fields .. "
       "#t.enumValues .. '[' .. t:getEnumName(1) .. ']'",
       "false0unknown00[]"},
      {"return tostring(typeInfo(-1).valid) .. tostring(typeInfo(1.5).valid) .. tostring(typeInfo('x').valid)",
       "falsefalsefalse"},
      {"local t = typeInfo(sampleId) return t.name .. ' ' .. t.fullName .. ' ' .. t.categoryName", "Sample test.model.Sample model"},
      {"local t = typeInfo(sampleId) return tostring(t) .. ' ' .. tostring(t.valid) .. ' ' .. tostring(t.id == sampleId)",
       "test.model.Sample true true"},
      {"local names = {} for i, f in ipairs(typeInfo(sampleId).fields) do names[i] = tostring(f) end "
       "return table.concat(names, ',')",
       "text,number,ratio,maybe,fixed,inner,numbers,names,anything,shade"},
      {"local f = typeInfo(sampleId).fields[4] return f.name .. ' ' .. f.fullName .. ' ' .. tostring(f.isOptional) .. "
       "' ' .. tostring(f.isReadOnly) .. ' ' .. tostring(f.ownerType) .. ' ' .. tostring(f.type)",
       "maybe test.model.Sample.maybe true false test.model.Sample core.primitives.Int32"},
      {"return tostring(typeInfo(sampleId).fields[5].isReadOnly)", "true"},
      {"local t = typeInfo(sampleId) return tostring(typeInfo(t.id) == t) .. tostring(t == typeInfo(shadeId))",
       "truefalse"},
      {"local f = typeInfo(sampleId).fields return tostring(f[1] == f[1]) .. tostring(f[1] == typeInfo(sampleId).fields[1])",
       "truefalse"},
      {"local t = typeInfo(shadeId) return table.concat(t.enumValues, ',') .. ' ' .. t:getEnumName(1) .. ' [' .. "
       "t:getEnumName(3) .. ']'",
       "0,1,5 kDark []"},
      {"return typeInfo(shadeId).meta:atValue(1)['value_label']", "Dark shade"},
      {"return typeInfo(shadeId).meta:atValue(0).value_label", "Light shade"},
      {"local m = typeInfo(shadeId).meta:atValue(7) return tostring(m.value_label) .. tostring(m:atValue(1).value_label)",
       "nilnil"},
      {"return tostring(typeInfo(sampleId).meta.anything) .. tostring(typeInfo(12345).meta:atValue('x').y)", "nilnil"},
      {"return tostring(typeInfo(sampleId).meta):match('^MetaData: 0x%x+$') ~= nil", "true"},
      raises("return typeInfo(shadeId).meta[1]", "Invalid argument, expected string for key"),
      raises("return typeInfo(shadeId).meta:atValue(true)", "Invalid argument, expected number or string for key"),
      raises("return typeInfo(shadeId).meta:atValue(-1)", "Invalid argument, expected number or string for key"),
      raises("return typeInfo(shadeId).meta:atValue(1.5)", "Invalid argument, expected number or string for key"),
      raises("typeInfo(sampleId).id = 1", "'id' is read-only"),
      raises("typeInfo(sampleId).fields[1].name = 'x'", "'name' is read-only"),
      {"return typeInfo(dataTypeInfo(1).id):factory() .. typeInfo(dataTypeInfo('').id):factory() .. "
       "tostring(typeInfo(12345):factory())",
       "0nil"},
  });
}

// The record is static, so it outlives the Lua state that is handed its address. Both links are
// nulled by hand, and reading them must give nil, not an error.
TEST_F(LuaTypeInfoTest, AFieldWithoutTypeOrOwnerReadsNil) {
  static FieldInfo bare = FieldInfo::invalid();
  bare.type = nullptr;
  bare.ownerType = nullptr;
  ASSERT_EQ(pushPointer(L, static_cast<const FieldInfo*>(&bare)), LuaErrorCode::kOk);
  lua_setglobal(L, "bare");
  EXPECT_EQ(eval("return tostring(bare.type) .. tostring(bare.ownerType) .. bare.id"), "nilnil0");
}

// Numbers are judged by value, not spelling: 3.0 has no fraction and becomes Int32, 3000000000 is
// above 2147483647 but fits 32 unsigned bits, and 5000000000 fits neither and falls to Float64. An
// empty table counts as an Array, and so does one mixing a sequence with named keys.
TEST_F(LuaTypeInfoTest, DataTypeInfoNamesTheTypeAValueSuggests) {
  struct Case {
    // Lua source pasted into the chunk as the argument, so a string case needs its own quotes:
    // 's'.
    std::string value;
    std::string expected;  // full name, or "invalid"
  };
  const std::vector<Case> cases = {
      {"0", "core.primitives.Int32"},
      {"3.0", "core.primitives.Int32"},
      {"-2147483648", "core.primitives.Int32"},
      {"3000000000", "core.primitives.UInt32"},
      {"5000000000", "core.primitives.Float64"},
      {"0.5", "core.primitives.Float64"},
      {"true", "core.primitives.Bool"},
      {"'s'", "core.primitives.String"},
      {"{}", "Array"},
      {"{a = 1}", "Dictionary"},
      {"{1, 2}", "Array"},
      {"{1, a = 2}", "Array"},
      {"print", "invalid"},
      {"nil", "invalid"},
      {"Inner()", "test.model.Inner"},
      {"typeInfo(1)", "invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The and/or form is sound here because every Lua string is truthy, so 'invalid' appears only
    // when valid is false.
    EXPECT_EQ(eval("local t = dataTypeInfo(" + c.value + ") return t.valid and t.fullName or 'invalid'"), c.expected);
  }
}

}  // namespace
}  // namespace fyrne::script::test
