/*
 * Runs small Lua chunks against the script bindings of Observer, UpdateObserver and Group and
 * compares the text they return with the expected text. A connected observer records storage
 * changes, and flush turns what was recorded into the published sets that entered(), updated() and
 * their views read; collect adds matches that were there before. Change listeners are driven by
 * the host's tick instead. Where a test first sets Lua globals such as p or o, its later chunks
 * build on them, so their order matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/StorageSignalProvider.h"
#include "support/ObserverFixture.h"

namespace fyrne::script::test {
namespace {

using LuaObserverTest = ObserverTest;

// sets(o) writes the entered, updated and exited names with bars between them, so a|a| means that
// a entered, counts as updated too, and nothing left. In the first chunk a and b exist before the
// observer does: the first flush publishes ||, collect returns 2 because c lacks I, and the next
// flush gives a,b|a,b|.
TEST_F(LuaObserverTest, ObserversReportEntriesUpdatesAndExitsPerFlush) {
  // A flush replaces the published sets, so a second one with nothing recorded turns a|a| into ||.
  // Disconnecting ends memberships like any other exit, and it too needs a flush before the exit
  // can be read.
  expectChunks({
      // Existing matches are reported only after collect; then as entered and updated.
      {"local p = make('p', 0) make('a', p, I) make('b', p, I) make('c', p, B) "
       "local o = Observer(p, I) o:flush() local before = sets(o) "
       "local n = o:collect() o:flush() return before .. ' ' .. n .. ' ' .. sets(o)",
       "|| 2 a,b|a,b|"},
      // In and out within one period leaves no trace; out and in again leaves an update.
      {"local p = make('p', 0) local o = Observer(p, I) local y = make('y', p, I) o:flush() "
       "local x = make('x', p, I) s:destroy(x) s:remove(y, I) s:assign(y, I) o:flush() return sets(o)",
       "|y|"},
      {"local p = make('p', 0) local o = Observer(p, I) make('a', p, I) o:flush() local first = sets(o) "
       "o:flush() return first .. ' ' .. sets(o)",
       "a|a| ||"},
      {"local o = Observer() o:connect(0, nil, nil, Core.ObserverScope.kSelf) make('t', 0, I) local n = o:collect() "
       "o:flush() return n .. ' ' .. sets(o)",
       "0 ||"},
      {"local p = make('p', 0) make('a', p, I) local o = Observer(p, I) o:collect() o:flush() o:disconnect() "
       "o:flush() return sets(o)",
       "||a"},
      // A rejected component, and a move under another parent, end the membership.
      {"local p = make('p', 0) local a = make('a', p, I) local o = Observer(p, I, B) o:collect() o:flush() "
       "s:assign(a, B) o:flush() return sets(o)",
       "||a"},
      {"local p, q = make('p', 0), make('q', 0) local a = make('a', p, I) local o = Observer(p, I) o:collect() "
       "o:flush() s:setParent(a, q) o:flush() return sets(o)",
       "||a"},
      // Updates of members are reported; of others not.
      {"local p = make('p', 0) local a = make('a', p, I) local b = make('b', p, I, B) local o = Observer(p, I, B) "
       "o:collect() o:flush() s:set(a, I.count, 2) s:set(b, I.count, 2) o:flush() return sets(o)",
       "|a|"},
  });
}

// The third argument rejects: Observer(p, I, B) yields only a, since b and p carry B and c lacks
// I. Without a scope the watched entity itself is included along with its children, hence a,b,p
// for {I}.
TEST_F(LuaObserverTest, ConstructorsAndConnectTakeOneToFourArguments) {
  // p is a top-level entity with both types; a, b and c its children.
  ASSERT_EQ(eval("p = make('p', 0, I, B) make('a', p, I) make('b', p, I, B) make('c', p) "
                 "function seen(o) o:collect() o:flush() return list(o:entered()) end "
                 "function connected(...) local o = Observer() o:connect(...) return seen(o) end"),
            "nil");
  Storage& storage = *host().system().context().storage;
  // eval gives the id as text, so it is parsed back to build a native handle. The pushed value is
  // then taken off the stack by lua_setglobal, which lets the chunks pass a handle where others
  // pass a number.
  ASSERT_EQ(pushObject(L, EntityHandle(static_cast<EntityId>(std::stoul(eval("return p"))), &storage)),
            LuaErrorCode::kOk);
  lua_setglobal(L, "handle");
  // The scope can be given to connect but not to the constructor, so a fourth constructor argument
  // matches no overload. With entity 0 just p is found, because a, b and c are children of p and
  // not top-level.
  expectChunks({
      {"return seen(Observer(p, I, B))", "a"},
      {"return seen(Observer(p, {I}))", "a,b,p"},
      {"return seen(Observer(p))", "a,b,c,p"},
      {"return seen(Observer()) .. '-'", "-"},
      {"return seen(Observer(handle, I, B))", "a"},
      {"return connected(p)", "a,b,c,p"},
      {"return connected(p, I)", "a,b,p"},
      {"return connected(p, I, B)", "a"},
      {"return connected(p, I, nil, Core.ObserverScope.kChildren)", "a,b"},
      {"return connected(p, {I, B}, nil, Core.ObserverScope.kSelf)", "p"},
      // Entity 0 watches the top-level entities by default.
      {"return connected(0, {I, B})", "p"},
      {"return seen(Observer(0, I))", "p"},
      raises("Observer(p, I, B, 1)", "Failed to call function: All 4 overloads of __call returned an error:"),
      raises("Observer(p, 5)", "Failed to call function: All 4 overloads of __call returned an error:"),
      raises("Observer():connect()", "All 4 overloads of connect returned an error:"),
      raises("Observer():connect(p, 'x')", "All 4 overloads of connect returned an error:"),
  });
}

// An UpdateObserver has one subscription: connecting to b's count drops the one on a, so changes
// to a, and to b's label, go unreported. Assigning, setting and removing the component each count
// as an update, which gives e||e|e with the empty flush in second place.
TEST_F(LuaObserverTest, UpdateObserversRecordChangesOfTheirOneSubscription) {
  // collect returns how many entities it newly recorded: p and a make 2, and a repeat before the
  // flush adds 0. In the disconnect chunk the change to 2 was recorded but not flushed, and it is
  // dropped, so the last flush publishes nothing.
  expectChunks({
      {"local e = make('e', 0, S) local u = UpdateObserver(e, S.number) s:set(e, S.text, 'x') u:flush() "
       "local other = list(u:updated()) s:set(e, S.number, 3) u:flush() return other .. '|' .. list(u:updated())",
       "|e"},
      {"local e = make('e', 0) local u = UpdateObserver(e, I) local r = {} "
       "s:assign(e, I) u:flush() r[1] = list(u:updated()) u:flush() r[2] = list(u:updated()) "
       "s:set(e, I.count, 2) u:flush() r[3] = list(u:updated()) s:remove(e, I) u:flush() r[4] = list(u:updated()) "
       "return table.concat(r, '|')",
       "e||e|e"},
      // Entity 0 watches the top-level entities whatever the scope.
      {"local u = UpdateObserver(0, I, Core.ObserverScope.kSelf) local t = make('t', 0, I) make('tc', t, I) u:flush() "
       "return list(u:updated())",
       "t"},
      {"local p = make('p', 0, I) make('a', p, I) make('b', p, B) "
       "local u = UpdateObserver(p, I, Core.ObserverScope.kSelfAndChildren) local n1, n2 = u:collect(), u:collect() "
       "u:flush() return n1 .. ' ' .. n2 .. ' ' .. list(u:updated())",
       "2 0 a,p"},
      {"return UpdateObserver():collect()", "0"},
      // disconnect keeps what was published and records nothing more.
      {"local e = make('e', 0, I) local u = UpdateObserver(e, I) s:set(e, I.count, 1) u:flush() "
       "local a = list(u:updated()) s:set(e, I.count, 2) u:disconnect() local b = list(u:updated()) "
       "s:set(e, I.count, 3) u:flush() return a .. '|' .. b .. '|' .. list(u:updated())",
       "e|e|"},
      {"local a, b = make('a', 0, I), make('b', 0, I) local u = UpdateObserver(a, I) u:connect(b, I.count) "
       "s:set(a, I.count, 1) s:set(b, I.label, 'x') s:set(b, I.count, 1) u:flush() return list(u:updated())",
       "b"},
      {"local p = make('p', 0) local u = UpdateObserver() u:connect(p, I, Core.ObserverScope.kChildren) "
       "make('a', p, I) u:flush() return list(u:updated())",
       "a"},
      raises("UpdateObserver(1)", "Failed to call function: All 5 overloads of __call returned an error:"),
      raises("UpdateObserver(1, 2)", "Failed to call function: All 5 overloads of __call returned an error:"),
      raises("UpdateObserver():connect(1, I, 0, 0)", "All 4 overloads of connect returned an error:"),
  });
}

TEST_F(LuaObserverTest, ListenersHearOncePerTickThatRecordedSomething) {
  Storage& storage = *host().system().context().storage;
  // The counters are globals so that later chunks can read them. args sums the number of arguments
  // the listener receives and must stay 0. The listener of o flushes from inside the callback,
  // while u is never flushed.
  ASSERT_EQ(eval("p = make('p', 0) o = Observer(p, I) u = UpdateObserver(p, I, Core.ObserverScope.kChildren) "
                 "calls, ucalls, args, flushing, seen = 0, 0, 0, true, '' "
                 "o:addChangeListener(function(...) calls = calls + 1 args = args + select('#', ...) "
                 "  if flushing then o:flush() seen = sets(o) end end) "
                 "u:addChangeListener(function() ucalls = ucalls + 1 end)"),
            "nil");
  // Connecting and adding listeners records nothing, so ticking now must call neither listener.
  host().tick(3);
  EXPECT_EQ(eval("return calls .. ucalls"), "00");

  ASSERT_EQ(eval("make('a', p, I)"), "nil");
  host().tick(3);
  // Reads as one call for each listener, no arguments, and a|a| as seen by the flush inside the
  // callback.
  EXPECT_EQ(eval("return calls .. ucalls .. args .. ' ' .. seen"), "110 a|a|");

  // A change made on another thread is announced at the next tick.
  const EntityId parent = static_cast<EntityId>(std::stoul(eval("return p")));
  // The child can match only after it has both its parent and its Inner, so both steps must
  // succeed. An ASSERT in here leaves just the lambda, not the test.
  std::thread worker([&] {
    const EntityId child = storage.create();
    ASSERT_TRUE(storage.setParent(child, parent));
    ASSERT_TRUE(storage.assign(child, ComponentData<>(Inner{})));
  });
  // Joining before the tick ensures that the change is complete and that the captured locals are
  // no longer in use by the worker.
  worker.join();
  host().tick(3);
  // u's listener is called a second time although u was not flushed in between, so an unread
  // change does not silence later ones. entered() holds 1 id because the flush in the callback
  // replaced the set with a.
  EXPECT_EQ(eval("return calls .. ucalls .. ' ' .. #o:entered()"), "22 1");

  // A listener that does not flush leaves the published sets as they were; the next flush
  // publishes what was announced.
  ASSERT_EQ(eval("flushing = false make('b', p, I)"), "nil");
  host().tick(3);
  // The 1 is still the worker's child, published by the previous callback; b appears only after
  // the explicit flush.
  EXPECT_EQ(eval("local before = #o:entered() o:flush() return calls .. ' ' .. before .. ' ' .. sets(o)"), "3 1 b|b|");
}

// The table holds its value weakly, so the entry vanishes only when a garbage collection has run.
// Reading it into before first proves that the entry was still there when connect was called.
TEST_F(LuaObserverTest, ConnectEndsWithAFullCollection) {
  expectChunks({
      {"local weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} local before = weak[1] ~= nil "
       "Observer():connect(0) return tostring(before) .. ' ' .. tostring(weak[1])",
       "true nil"},
      {"local weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} local before = weak[1] ~= nil "
       "Group():connect(0) return tostring(before) .. ' ' .. tostring(weak[1])",
       "true nil"},
  });
}

TEST_F(LuaObserverTest, ViewsReadOnlyTheirOwnPublication) {
  // Leaves v1 to v5 in the entered set of the global o, which the chunks below read and flush
  // again.
  ASSERT_EQ(eval("p = make('p', 0) for i = 1, 5 do make('v' .. i, p, I) end o = Observer(p, I) o:collect() o:flush()"),
            "nil");
  // The chunks add up: v1 to v5 plus w, x and y make 8 children by the last chunk, so both views
  // count 8 and before is 88. The loop chunk has two entered ids but counts 1, since the flush
  // ends that publication and with it the iteration.
  expectChunks({
      {"local v = o:entered() local first, second = members(v), members(v) "
       "return tostring(first == second) .. ' ' .. #v .. ' ' .. first",
       "true 5 v1,v2,v3,v4,v5"},
      {"return tostring(o:entered()):match('^ObserverView: 0x%x+$') ~= nil", "true"},
      // A view of an earlier publication is empty, also when the next one has ids.
      {"local v = o:updated() make('w', p, I) o:flush() return #v .. '[' .. members(v) .. '] ' .. #o:updated()", "0[] 1"},
      // A flush inside a loop ends the loop.
      {"make('x', p, I) make('y', p, I) o:flush() local n = 0 for id in pairs(o:entered()) do n = n + 1 o:flush() end "
       "return n",
       "1"},
      // A view keeps its observer's memory, but not its publication, once the observer is gone.
      {"local v, u do local q = Observer(p, I) q:collect() q:flush() v = q:entered() "
       "local w = UpdateObserver(p, I, Core.ObserverScope.kChildren) w:collect() w:flush() u = w:updated() end "
       "local before = #v .. #u collectgarbage() collectgarbage() make('z', p, I) "
       "return before .. ' ' .. #v .. '[' .. members(v) .. '] ' .. #u .. '[' .. members(u) .. ']'",
       "88 0[] 0[]"},
  });
}

TEST_F(LuaObserverTest, ADestroyedStorageResetsObserversAndGroups) {
  using MainStorage = fyrne::detail::BasicStorage<fyrne::detail::StorageSignalProvider, CriticalSection>;
  // Declared before the storage that keeps its address, so it outlives it. The storage is held by
  // pointer so that it can be destroyed while the Lua state lives on.
  EntityIdCounter counter{1};
  auto storage = std::make_unique<MainStorage>(&counter);
  // A copy of the host's context in which just the storage is exchanged, so the new state works on
  // the storage this test destroys and the host's own one stays untouched.
  SystemContext context = host().system().context();
  context.storage = storage.get();
  std::unique_ptr<ScriptState> state = bindScriptStateWithSystemContext(context, m_logger);
  // Lua globals belong to one state, so the helper functions have to be defined again in this one.
  ASSERT_EQ(run(*state, kObserverHelpers), "nil");
  ASSERT_EQ(run(*state, "p = make('p', 0) make('a', p, I) o = Observer(p, I) o:collect() o:flush() v = o:entered() "
                        "u = UpdateObserver(p, I, Core.ObserverScope.kChildren) u:collect() u:flush() w = u:updated() "
                        "g = Group(p, I, nil) return #v .. #w .. g.size"),
            "111");
  storage.reset();
  // The first 0100 is #v 0, #w 1, g.size 0, #g 0 and no members: the observer's view empties with
  // the storage, while the update observer keeps its published id until its next flush. Connecting
  // again is accepted without an error but finds nothing, hence 000||.
  EXPECT_EQ(run(*state, "local before = #v .. #w .. g.size .. #g .. members(g) o:flush() u:flush() "
                        "o:connect(p, I) u:connect(p, I) g:connect(p, I) "
                        "return before .. ' ' .. o:collect() .. u:collect() .. #g .. sets(o) .. list(u:updated())"),
            "0100 000||");
  // Ticks once more while the scripts still hold observers of the destroyed storage, which must
  // not be reached from here.
  host().tick(2);
}

}  // namespace
}  // namespace fyrne::script::test
