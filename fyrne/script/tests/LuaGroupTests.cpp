/*
 * Tests the script Group, a set of an entity's children that is kept up to date as components and
 * parents change. Membership depends on required and rejected component types, and a chunk sees a
 * change at once through size, contains or iteration. Change listeners work differently: they are
 * notified as the host ticks, so the second test alternates chunks with ticks and counts the
 * calls.
 */
#include <gtest/gtest.h>

#include "support/ObserverFixture.h"

namespace fyrne::script::test {
namespace {

using LuaGroupTest = ObserverTest;

// A group is built from a parent, the required types and the rejected types, each given as one
// type, a list or nil, or it starts empty and is connected later. In the nested loop m1 is
// destroyed first, so a new walk finds 3 members, then 2, 1 and 0, while the outer loop still
// visits all four. Moving a to another parent removes it, and moving it back lets it join again,
// hence 01.
TEST_F(LuaGroupTest, GroupsAreTheLiveSetOfMatchingChildren) {
  expectChunks({
      {"local g = Group() return g.size .. tostring(g.empty) .. #g .. '[' .. members(g) .. ']' .. tostring(g:contains(1))",
       "0true0[]false"},
      {"local p = make('p', 0) make('a', p, I) make('b', p, I) make('c', p, I) make('x', p, B) "
       "local g = Group() g:connect(p, I) return g.size .. #g .. tostring(g.empty) .. ' ' .. members(g)",
       "33false a,b,c"},
      {"local p = make('p', 0) make('a', p, I, B) make('b', p, I) local g = Group(p, {I}, {B}) return members(g)", "b"},
      {"local p = make('p', 0) local g = Group() g:connect(p, I) return tostring(g.empty)", "true"},
      // A rejected component takes the member out at once.
      {"local p = make('p', 0) local a = make('a', p, I) make('b', p, I) local g = Group(p, I, B) s:assign(a, B) "
       "return g.size .. tostring(g:contains(a)) .. ' ' .. members(g)",
       "1false b"},
      // Without required types a member stays until it is destroyed.
      {"local p = make('p', 0) local a = make('a', p, I) local g = Group(p, nil, nil) s:remove(a, I) "
       "local kept = g:contains(a) s:destroy(a) return tostring(kept) .. ' ' .. tostring(g:contains(a)) .. g.size",
       "true false0"},
      // Members come in the order they joined, the first ones in the order of the children.
      {"local p = make('p', 0) make('a', p, I) local c = make('c', p) make('b', p, I) local g = Group(p, I, nil) "
       "make('d', p, I) s:assign(c, I) return members(g)",
       "a,b,d,c"},
      {"local p = make('p', 0) local q = make('q', 0) local a = make('a', p, I) local g = Group(p, I, nil) "
       "s:setParent(a, q) local gone = g.size s:setParent(a, p) return gone .. g.size",
       "01"},
      {"local p = make('p', 0) make('a', p, I) local g = Group(p, I, nil) g:disconnect() "
       "return g.size .. tostring(g.empty) .. '[' .. members(g) .. ']'",
       "0true[]"},
      // A loop that changes the group and walks it again inside keeps the list it started on.
      {"local p = make('p', 0) for i = 1, 4 do make('m' .. i, p, I) end local g = Group(p, I, nil) local seen = {} "
       "for id in pairs(g) do seen[#seen + 1] = names[id] s:destroy(id) local inner = 0 "
       "  for _ in pairs(g) do inner = inner + 1 end seen[#seen + 1] = inner end "
       "return table.concat(seen, ',')",
       "m1,3,m2,2,m3,1,m4,0"},
      {"return tostring(Group()):match('^Group %[GroupImpl: 0x%x+%]$') ~= nil", "true"},
      raises("Group(1)", "Failed to call function: All 2 overloads of __call returned an error:"),
      raises("Group(1, 2)", "Failed to call function: All 2 overloads of __call returned an error:"),
      raises("Group():connect()", "All 3 overloads of connect returned an error:"),
  });
}

TEST_F(LuaGroupTest, ListenersHearOfChangesOncePerTick) {
  // Both listeners are added before connect so that the change made by connecting can reach them.
  // The members are there at once: g has 3 before the first tick.
  ASSERT_EQ(eval("p, q = make('p', 0), make('q', 0) for i = 1, 3 do make('a' .. i, p, I) end "
                 "calls, empties = 0, 0 g, h = Group(), Group() "
                 "g:addChangeListener(function() calls = calls + 1 end) h:addChangeListener(function() empties = empties + 1 end) "
                 "g:connect(p, I) h:connect(q, I) return g.size .. tostring(h.empty)"),
            "3true");
  // Three ticks give one call per listener, hence 11. The group h counts one too, although its
  // parent has no children and it stays empty.
  host().tick(3);
  EXPECT_EQ(eval("return calls .. empties"), "11");

  // Walking the group right after a change takes that change's notification.
  EXPECT_EQ(eval("make('b', p, I) return g.size .. ' ' .. members(g)"), "4 a1,a2,a3,b");
  host().tick(2);
  // The count is still 1, so the ticks after b joined brought no call. The arrival of c is pending
  // at this point and is not walked, so the next ticks raise the count to 2.
  EXPECT_EQ(eval("make('c', p, I) return calls"), "1");
  host().tick(2);
  // The result 20 is two calls and size 0. Disconnecting empties the group at once, and the count
  // stays 2 after further ticks, so the listener does not hear of it.
  EXPECT_EQ(eval("g:disconnect() return calls .. g.size"), "20");
  host().tick(2);
  EXPECT_EQ(eval("return calls"), "2");
}

}  // namespace
}  // namespace fyrne::script::test
