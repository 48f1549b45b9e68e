#pragma once

#include <string_view>

#include "ScriptTestTypes.h"

// Helpers of the observer and group tests, defined in the bound state:
//   make(name, parent, type...)  a named entity under parent (0: top level) with default
//                                components of the types;
//   list(view)                   the names of a view's or group's named ids, sorted, joined by ",";
//   members(group)               the names in iteration order;
//   sets(observer)               "entered|updated|exited" as lists;
//   I, B, S                      Test.Model.Inner, Blank and Sample; s is fyrne.storage.

namespace fyrne::script::test {

inline constexpr std::string_view kObserverHelpers = R"(
s = fyrne.storage
I, B, S = Test.Model.Inner, Test.Model.Blank, Test.Model.Sample
names = {}
function make(name, parent, ...)
  local e = s:create()
  if parent ~= 0 then s:setParent(e, parent) end
  for i = 1, select('#', ...) do s:assign(e, (select(i, ...))) end
  names[e] = name
  return e
end
function members(iterable)
  local out = {}
  for id in pairs(iterable) do out[#out + 1] = names[id] end
  return table.concat(out, ',')
end
function list(iterable)
  local out = {}
  for id in pairs(iterable) do out[#out + 1] = names[id] end
  table.sort(out)
  return table.concat(out, ',')
end
function sets(o) return list(o:entered()) .. '|' .. list(o:updated()) .. '|' .. list(o:exited()) end
)";

// A bound state with the helpers above.
class ObserverTest : public ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    ASSERT_EQ(eval(kObserverHelpers), "nil");
  }
};

}  // namespace fyrne::script::test
