// The script class GuiAttachment: handlers that hear a component of the element's entity being
// assigned, updated, removed or a field changing, run at the element's next state pass, and the
// connection's source (the prop "entity", another prop or a fixed entity).
#include <fyrne/FieldInfo.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeBuilder.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "script/LuaAttachment.h"
#include "fyrne/gui/PropNames.h"
#include "support/ScriptTestModels.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

using detail::kProp;
using testing::Card;
using testing::Badge;

struct AttachmentTestTag {};

constexpr const char* kAttachmentDocument = R"(<GuiDocument>
  <Script><![CDATA[ shown = true ]]></Script>
  <ElementTree id="root">
    <box id="row"/>
  </ElementTree>
</GuiDocument>)";

// A test begins with three attachments to "row": "cards" and "cards2" share the type Card, so they
// compete for the same handlers, while "badges" is of type Badge. The Lua globals "count", "title"
// and "level" hold field pointers, so a snippet can pass them as arguments.
class GuiScriptAttachmentTest : public testing::ScriptedDocumentTest {
protected:
  // The types have to be registered by now, because SetUp looks up fields of Card and Badge
  // through typeInfo.
  void beforeStart() override {
    db().bindModule<AttachmentTestTag>("attachtest", &testing::registerCardModels);
  }
  void SetUp() override {
    // The base comes first: the load below and state() both work on what it sets up.
    ScriptedDocumentTest::SetUp();
    loadExposing(kAttachmentDocument, {"row"});
    row = find("row");
    lua_State* L = state();
    for (const char* name : {"count", "title"}) {
      ASSERT_EQ(script::pushPointer(L, &typeInfo<Card>().getField(name)), script::LuaErrorCode::kOk);
      lua_setglobal(L, name);
    }
    ASSERT_EQ(script::pushPointer(L, &typeInfo<Badge>().getField("level")), script::LuaErrorCode::kOk);
    lua_setglobal(L, "level");
    attach("cards", row, typeInfo<Card>());
    attach("cards2", row, typeInfo<Card>());
    attach("badges", row, typeInfo<Badge>());
    // Drops what loading may have logged, so that scriptErrors() in a test counts only lines the
    // test caused.
    script::test::capture().clear();
  }

  lua_State* state() { return context->state->L(); }
  // pushAttachment leaves the object on the Lua stack and lua_setglobal pops it. A failed ASSERT
  // leaves only this helper, so the test goes on with the global unset.
  void attach(const char* name, const Element& element, const TypeInfo& type) {
    ASSERT_EQ(detail::pushAttachment(state(), element, type), script::LuaErrorCode::kOk);
    lua_setglobal(state(), name);
  }
  // Runs the body; "ok" or the error.
  std::string run(const std::string& body) { return eval(body + "\nreturn 'ok'"); }

  Storage& storage() { return *host().system().context().storage; }
  // Without a card the entity exists but has no component, which still gives a change handler one
  // call when it is followed. No entity made here carries a Badge.
  EntityId entityWith(bool card) {
    const EntityId entity = storage().create();
    if (card) {
      // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that has a
      // result.
      EXPECT_TRUE(storage().assignOrUpdate<Card>(entity, Card{1, "one"}));
    }
    return entity;
  }
  // Element is a handle: setting the prop on this by-value copy reaches the element the caller
  // holds.
  void follow(Element element, EntityId entity) { element.setProp(kProp<"entity">, Any(entity)); }
  // Matches what Lua yields for 'text ' .. h.entity when the id is an integer; a float would print
  // with ".0" and fail the comparisons.
  static std::string id(EntityId entity) { return std::to_string(static_cast<std::uint32_t>(entity)); }

  // The records of the next state pass.
  std::vector<std::string> pass() {
    // Handlers append to the records during update(), so clearing first limits the result to this
    // one pass.
    records.clear();
    dom->update();
    return records;
  }

  Element row;
};

TEST_F(GuiScriptAttachmentTest, HandlersHearTheFollowedEntityAndItsReplacement) {
  const EntityId first = entityWith(true);
  follow(row, first);
  ASSERT_EQ(run("cards:onAssign(function(h) record('assign ' .. h.entity) end)\n"
                "cards:onUpdate(function(h) record('update ' .. h.entity) end)\n"
                "assert(cards.connected)"),
            "ok");
  // The entity had its Card before the handlers were registered, yet both kinds run, assign before
  // update. The empty pass after it shows that the calls are used up.
  EXPECT_EQ(pass(), (std::vector<std::string>{"assign " + id(first), "update " + id(first)}));
  EXPECT_TRUE(pass().empty());

  // Another entity: the connection follows "entity".
  const EntityId second = entityWith(true);
  // Swapping the entity counts as a fresh assign and update for the new one, with no new
  // registration in the script.
  follow(row, second);
  EXPECT_EQ(pass(), (std::vector<std::string>{"assign " + id(second), "update " + id(second)}));
  // A field write on a component that is already there makes only the update handler due, not
  // assign.
  ASSERT_TRUE(storage().setField(second, typeInfo<Card>().getField("count"), Any(7)));
  EXPECT_EQ(pass(), std::vector<std::string>{"update " + id(second)});

  // A second object for the same element and type replaces the handler of its kind.
  ASSERT_EQ(run("cards2:onUpdate(function(h) record('second ' .. h.entity) end)"), "ok");
  // The handler set through "cards" would record "update"; its absence below proves that "cards2"
  // shares the connection instead of adding one.
  ASSERT_TRUE(storage().setField(second, typeInfo<Card>().getField("count"), Any(8)));
  EXPECT_EQ(pass(), std::vector<std::string>{"second " + id(second)});
  EXPECT_TRUE(scriptErrors().empty());
}

// The first test shows that a newly followed component makes both assign and update due. A change
// handler standing alone folds these into a single call, and it also runs once when the component
// is missing.
TEST_F(GuiScriptAttachmentTest, OnChangeAloneRunsOnceWhenAnEntityIsFollowed) {
  struct Case {
    const char* name;
    int entity;  // 0: none, 1: with the component, 2: without
    std::size_t calls;
  };
  for (const Case c : {Case{"with component", 1, 1}, Case{"without component", 2, 1}, Case{"no entity", 0, 0}}) {
    SCOPED_TRACE(c.name);
    // A new element for each case keeps handlers of the previous case out of it. It has to be in
    // the tree to take part in the state pass.
    Element element = Element::create(&dom->registry(), testing::kBoxTag);
    treeRoot.children().append(element);
    if (c.entity != 0) {
      follow(element, entityWith(c.entity == 1));
    }
    attach("att", element, typeInfo<Card>());
    ASSERT_EQ(run("att:onChange(function(h) record('change') end)"), "ok");
    EXPECT_EQ(pass().size(), c.calls);
    EXPECT_TRUE(pass().empty());
  }
}

TEST_F(GuiScriptAttachmentTest, AFixedEntityOrAnotherPropReplacesTheEntityProp) {
  const EntityId followed = entityWith(true);
  const EntityId fixed = entityWith(true);
  const EntityId other = entityWith(true);
  follow(row, followed);
  // Pushed as a Lua integer, the form in which connect takes an entity id.
  lua_pushinteger(state(), static_cast<lua_Integer>(fixed));
  lua_setglobal(state(), "fixed");
  // The handler also stores its handle in the global "saved", which the handle form of connect
  // needs further down.
  ASSERT_EQ(run("cards:onChange(function(h) record('card ' .. h.entity) saved = h end)\n"
                "cards:connect(fixed)\n"
                "badges:onChange(function(h) record('badge ' .. h.entity) end)\n"
                "badges:connect(Gui.Props.Value)"),
            "ok");
  row.setProp(kProp<"value">, Any(other));
  std::vector<std::string> calls = pass();
  // Sorting makes the comparison independent of which type's handler runs first.
  std::ranges::sort(calls);
  EXPECT_EQ(calls, (std::vector<std::string>{"badge " + id(other), "card " + id(fixed)}));
  // "entity" no longer matters to either.
  follow(row, entityWith(true));
  EXPECT_TRUE(pass().empty());

  // The handle form binds by the handle's entity id; a value of no form is refused.
  ASSERT_EQ(run("badges:connect(saved)"), "ok");
  // "saved" came from a Card handler but serves a Badge connection, so just its entity counts. The
  // card handler stays silent because its own connection did not change.
  EXPECT_EQ(pass(), std::vector<std::string>{"badge " + id(fixed)});
  EXPECT_TRUE(eval("cards:connect('x')").starts_with("error: cases:2: All 2 overloads of connect returned an error"));
}

TEST_F(GuiScriptAttachmentTest, DisconnectingOneTypeKeepsTheOthersFollowingTheProp) {
  const EntityId first = entityWith(true);
  follow(row, first);
  ASSERT_EQ(run("cards:onChange(function(h) record('card ' .. h.entity) end)\n"
                "badges:onChange(function(h) record('badge ' .. h.entity) end)"),
            "ok");
  // Uses up the calls caused by the registration, so that the later passes show only the effect of
  // the disconnect.
  pass();
  ASSERT_EQ(eval("cards:disconnect() return tostring(cards.connected) .. ' ' .. tostring(badges.connected)"),
            "false true");
  // This entity has no Badge, and still the badge handler runs once: following a new entity is
  // enough for a change handler.
  const EntityId second = entityWith(false);
  follow(row, second);
  EXPECT_EQ(pass(), std::vector<std::string>{"badge " + id(second)});
  // Changes of the former entity reach no handler; a new registration does not reconnect.
  ASSERT_TRUE(storage().setField(first, typeInfo<Card>().getField("count"), Any(3)));
  ASSERT_EQ(run("cards:onUpdate(function(h) record('update') end)"), "ok");
  EXPECT_TRUE(pass().empty());
  // Disconnecting a type without a connection does nothing.
  attach("fresh", Element(treeRoot), typeInfo<Card>());
  EXPECT_EQ(eval("fresh:disconnect() return fresh.connected"), "false");
}

TEST_F(GuiScriptAttachmentTest, FieldHandlersRunForTheirFieldOnly) {
  const EntityId entity = entityWith(true);
  follow(row, entity);
  ASSERT_EQ(run("cards:onChange(count, function(h) record('count ' .. h.entity) end)"), "ok");
  // The first call needs no write to "count": a newly followed entity makes a field handler due as
  // well.
  EXPECT_EQ(pass(), std::vector<std::string>{"count " + id(entity)});
  // A write to another field of the same component must not wake the handler; the write to "count"
  // (1 to 2) below must.
  ASSERT_TRUE(storage().setField(entity, typeInfo<Card>().getField("title"), Any(std::string("two"))));
  EXPECT_TRUE(pass().empty());
  ASSERT_TRUE(storage().setField(entity, typeInfo<Card>().getField("count"), Any(2)));
  EXPECT_EQ(pass(), std::vector<std::string>{"count " + id(entity)});

  const std::string usage = "Invalid argument to onChange: must be handler function or field + handler function";
  // The first four have arguments of the wrong shape. The last is well formed, but "level" belongs
  // to Badge while "cards" is of type Card.
  const std::vector<ScriptCase> cases = {
      {"cards:onChange(5)", "error: cases:2: " + usage},
      {"cards:onChange(count, 5)", "error: cases:2: " + usage},
      {"cards:onChange(5, function() end)", "error: cases:2: " + usage},
      {"cards:onChange(function() end, function() end)", "error: cases:2: " + usage},
      {"cards:onChange(level, function() end)", "error: cases:2: Field owner is not equal to attachment type"},
  };
  expectCases(cases);
}

TEST_F(GuiScriptAttachmentTest, FailingHandlersAreLoggedAndTheNextOneRuns) {
  follow(row, entityWith(true));
  // Registering 5 as a handler raises no error here. It is reported when the handler falls due,
  // which happens in this pass because the entity has no Badge.
  ASSERT_EQ(run("cards:onAssign(function(h) error('boom') end)\n"
                "cards:onUpdate(function(h) record('update') end)\n"
                "badges:onRemove(5)"),
            "ok");
  EXPECT_EQ(pass(), std::vector<std::string>{"update"});
  std::vector<std::string> errors = scriptErrors();
  ASSERT_EQ(errors.size(), 2u);
  // The trailing newline belongs to the prefix: the message is followed by the stack trace, which
  // the search below examines from that point on.
  const std::string boom = "LuaAttachment callback has failed: cases:2: boom\n";
  const auto raised = std::ranges::find_if(errors, [&](const std::string& line) { return line.starts_with(boom); });
  ASSERT_NE(raised, errors.end());
  // The trace names the handler's place in the chunk.
  EXPECT_NE(raised->find("cases:2", boom.size()), std::string::npos) << *raised;
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaAttachment callback has failed: Ref is not callable")), 1);

  // nil keeps nothing: the handler only logs when due.
  ASSERT_EQ(run("cards:onAssign(function() end) badges:onRemove(nil)"), "ok");
  follow(row, entityWith(true));
  pass();
  // The two errors read before do not show up again, so scriptErrors() hands out only what was
  // logged since its last call.
  EXPECT_EQ(scriptErrors(), std::vector<std::string>{"LuaAttachment callback no longer valid"});

  // After the state closed, every due handler only logs.
  context->state->close();
  // The connections outlive the closed state: following a new entity still makes handlers due, and
  // each of them logs a line instead of running.
  follow(row, entityWith(true));
  EXPECT_TRUE(pass().empty());
  errors = scriptErrors();
  EXPECT_EQ(errors.size(), 3u) << "assign and update of Card, remove of Badge";
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaAttachment callback no longer valid")), 3);
}

TEST_F(GuiScriptAttachmentTest, AnAttachmentOfAGoneElementDoesNothing) {
  Element gone = Element::create(&dom->registry(), testing::kBoxTag);
  treeRoot.children().append(gone);
  attach("gone", gone, typeInfo<Card>());
  ASSERT_TRUE(gone.removeFromParent());
  // The handle is expected to be invalid only after this pass, not straight after the removal.
  dom->update();
  ASSERT_FALSE(gone.isValid());
  // onChange(5) raises the usage error on a live element. Here it passes quietly, so the element
  // is checked before the arguments.
  EXPECT_EQ(eval("gone:onChange(5) gone:onAssign(function() end) gone:connect(1) gone:disconnect() "
                 "return gone.connected"),
            "false");
  // Nothing for an element or type that cannot carry one.
  ASSERT_EQ(detail::pushAttachment(state(), Element{}, typeInfo<Card>()), script::LuaErrorCode::kOk);
  lua_setglobal(state(), "none");
  EXPECT_EQ(eval("none:onChange(function() end) return none.connected"), "false");
}

}  // namespace
}  // namespace fyrne::gui
