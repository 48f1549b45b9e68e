/*
 * Checks that events are only stored when queued and are delivered by flush in the order they
 * came. Events queued by a handler during a flush are delivered in a further pass of the same
 * flush. The number of passes is limited to four, so handlers that keep queueing end the process.
 */
#include "fyrne/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/EventListener.h"
#include "fyrne/TypeDb.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

// One registered event type; its text says which event it is.
struct Note {
  std::string text;
};
struct Unheard {};
struct NotesModule {};

class EventManagerTest : public testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    db().bindModule<NotesModule>("notes", [](TypeDb& typeDb) {
      typeDb.registerEvent<Note>("Note");
      typeDb.registerEvent<Unheard>("Unheard");
    });
  }
};

TEST_F(EventManagerTest, QueuedEventsArriveInOrderAndFollowUpsInTheSameFlush) {
  EventManager events;
  std::vector<std::string> delivered;
  EventHandler<Note> listener([&](const Note& note) {
    delivered.push_back(note.text);
    if (note.text == "B") {
      // Queued while B is being handled, with C still waiting, so D comes after C in the next
      // pass.
      events.queueEvent(Note{"D"});
    }
  });
  events.connect<Note>(&listener);

  events.queueEvent(Note{"A"});
  events.queueEvent(Unheard{});  // no listener: dropped without effect
  events.queueEvent(Note{"B"});
  events.queueEvent(Any(Note{"C"}));
  EXPECT_TRUE(delivered.empty()) << "queueing dispatches nothing";

  events.flush();
  EXPECT_EQ(delivered, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(events.queuedCount(), 0u);

  events.flush();  // nothing queued: nothing happens
  EXPECT_EQ(delivered.size(), 4u);
}

TEST_F(EventManagerTest, ThreeGenerationsOfFollowUpsComplete) {
  EventManager events;
  int delivered = 0;
  EventHandler<Note> listener([&](const Note& note) {
    ++delivered;
    // The text grows by one character per pass: "x", "x+" and "x++" each queue a follow-up, and
    // "x+++" with length 4 does not. That makes four deliveries, with nothing queued in the last
    // pass.
    if (note.text.size() < 4) {
      events.queueEvent(Note{note.text + "+"});  // passes 2, 3 and 4
    }
  });
  events.connect<Note>(&listener);
  events.queueEvent(Note{"x"});
  events.flush();
  EXPECT_EQ(delivered, 4);
}

using EventManagerDeathTest = EventManagerTest;

TEST_F(EventManagerDeathTest, EventQueuedDuringTheFourthPassEndsTheProcess) {
  // Everything is built inside the lambda so that it exists only in the child process of the death
  // test.
  auto flushEndlessly = [] {
    testing::reportAssertionsToStderr();
    EventManager events;
    EventHandler<Note> listener([&](const Note& note) { events.queueEvent(Note{note.text + "+"}); });
    events.connect<Note>(&listener);
    events.queueEvent(Note{"x"});
    events.flush();
  };
  EXPECT_EXIT(flushEndlessly(), ::testing::ExitedWithCode(1),
              "Failed to flush entire event queue, handlers enqueued too many events");
}

}  // namespace
}  // namespace fyrne
