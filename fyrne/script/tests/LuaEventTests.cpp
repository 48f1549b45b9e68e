/*
 * Checks how scripts listen to and send events through the event manager they share with native
 * code. Dispatching from Lua or queueing from C++ runs no handler yet; handlers run when the host
 * flushes the queue, and they append to a global list that flush returns as one string. The tests
 * build on that split to check order, removal, refused arguments and what happens to listeners
 * when their script state closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "support/ActionTestTypes.h"

namespace fyrne::script::test {
namespace {

using Lines = std::vector<std::string>;

// `heard` collects what the handlers record; `say(tag)` makes a handler that records the tag and
// the event's text (a Note) or type (other events).
class LuaEventTest : public JobTest {
protected:
  void SetUp() override {
    JobTest::SetUp();
    // The handlers look up the global heard when they run, not when say creates them, so they keep
    // recording after flush has put a new table in its place.
    ASSERT_EQ(eval("events, heard = fyrne.eventManager, {} "
                   "function say(tag) return function(e) local kind = tostring(dataTypeInfo(e)) "
                   "heard[#heard + 1] = tag .. ':' .. (kind == 'job.events.Note' and e.text or kind) end end"),
              "nil");
  }

  // Delivers the queued events, then gives what the handlers recorded and empties it.
  std::string flush() {
    host().events().flush();
    return eval("local text = table.concat(heard, ' ') heard = {} return text");
  }
};

// The returned 0 shows that nothing ran during dispatch. Dispatching the type itself sends a
// default event, whose text is empty, and dispatching an instance fixes its content at that
// moment: the later change to the note does not show, and sent arrives.
TEST_F(LuaEventTest, DispatchedEventsArriveAsEventDataAtTheNextFlush) {
  ASSERT_EQ(eval("events:addListener(Job.Events.Note, function(e) heard[#heard + 1] = "
                 "tostring(e):match('^EventData: ') .. '[' .. e.text .. ']' end) "
                 "events:dispatch(Job.Events.Note) local note = Job.Events.Note() note.text = 'sent' "
                 "events:dispatch(note) note.text = 'changed later' return #heard"),
            "0");
  EXPECT_EQ(flush(), "EventData: [] EventData: [sent]");
  // Events that native code queues reach the script handlers too.
  host().events().queueEvent(Note{"native"});
  EXPECT_EQ(flush(), "EventData: [native]");
}

// For each Note, b runs before the raising handler and a after it, the reverse of the order they
// were added in. The Bell is dispatched while the first Note is handled, but the second Note is
// already queued, so the Bell comes last.
TEST_F(LuaEventTest, HandlersRunLastConnectedFirstAndEventsTheyDispatchFollowInTheSameFlush) {
  ASSERT_EQ(eval("events:addListener(Job.Events.Bell, say('bell')) events:addListener(Job.Events.Note, say('a')) "
                 "events:addListener(Job.Events.Note, function(e) "
                 "  if e.text == 'first' then events:dispatch(Job.Events.Bell) end error('handler broke') end) "
                 "events:addListener(Job.Events.Note, say('b')) "
                 "for _, text in ipairs({'first', 'second'}) do local n = Job.Events.Note() n.text = text "
                 "events:dispatch(n) end"),
            "nil");
  // The raising handler stops neither the handlers after it nor the delivery.
  EXPECT_EQ(flush(), "b:first a:first b:second a:second bell:job.events.Bell");
}

// A handler added twice for one event runs twice, and one removal covers all its registrations,
// even for other event types. Removing both with Bell as the type also ends its Note registration,
// which is why the Note dispatched afterwards records nothing.
TEST_F(LuaEventTest, RemovingAHandlerRemovesEveryListenerOfIt) {
  ASSERT_EQ(eval("both, twice = say('both'), say('twice') "
                 "events:addListener(Job.Events.Note, both) events:addListener(Job.Events.Bell, both) "
                 "events:addListener(Job.Events.Bell, twice) events:addListener(Job.Events.Bell, twice) "
                 "events:dispatch(Job.Events.Bell)"),
            "nil");
  EXPECT_EQ(flush(), "twice:job.events.Bell twice:job.events.Bell both:job.events.Bell");
  // This call to say creates a new function that was never added, so removing it changes nothing
  // and raises nothing.
  ASSERT_EQ(eval("events:removeListener(Job.Events.Bell, both) events:removeListener(Job.Events.Note, say('never')) "
                 "events:dispatch(Job.Events.Bell) events:dispatch(Job.Events.Note)"),
            "nil");
  EXPECT_EQ(flush(), "twice:job.events.Bell twice:job.events.Bell");
}

// Errors about the event type differ by method: dispatch reports an invalid event type, while the
// listener methods fail when their arguments are decoded. The type is argument #2 there because
// the colon call passes the event manager as the first.
TEST_F(LuaEventTest, BadArgumentsAreRefused) {
  expectChunks({
      raises("events:dispatch(Test.Model.Sample)", "Invalid event type"),
      raises("events:dispatch(Test.Model.Sample())", "Invalid event type"),
      raises("events:dispatch(5)", "Invalid event type"),
      raises("events:dispatch(Job.Actions.Echo)", "Invalid event type"),
      raises("events:dispatch()", "Invalid event type"),
      raises("events:addListener(Job.Events.Note, 5)", "Event handler must be callable"),
      raises("events:addListener(Test.Model.Sample, print)",
             "Error decoding argument #2: The lua object can't be cast to desired type"),
      raises("events:removeListener(Job.Actions.Echo, print)", "Error decoding argument #2"),
  });
  EXPECT_EQ(flush(), "");
}

TEST_F(LuaEventTest, ClosingTheStateDisconnectsItsListeners) {
  auto logger = getLogger("script.closing");
  // The second state is bound to the same system context, so its listener hangs on the event
  // manager that the host flushes, while its print output goes to its own logger.
  std::unique_ptr<ScriptState> other = bindScriptStateWithSystemContext(host().system().context(), logger);
  ASSERT_EQ(run(*other, "fyrne.eventManager:addListener(Job.Events.Bell, function() print('rang') end)"), "nil");
  capture().clear();
  host().events().queueEvent(Bell{});
  host().events().flush();
  // This line proves that the listener was connected; without it the empty log after closing would
  // show nothing.
  EXPECT_EQ(logLines("script.closing"), Lines{"info|rang"});
  other->close();
  // The line logged before closing has to go, or it would be counted in the final check.
  capture().clear();
  host().events().queueEvent(Bell{});
  host().events().flush();
  EXPECT_EQ(logLines("script.closing"), Lines{});
}

}  // namespace
}  // namespace fyrne::script::test
