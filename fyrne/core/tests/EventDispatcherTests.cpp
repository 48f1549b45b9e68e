/*
 * Checks which listeners a dispatcher calls for an event, in what order, and how connections end.
 * Connections are kept per event type and walked from the newest to the oldest, and the tests read
 * the order from a log of strings. Removing an entry moves the newest one into its place, so a
 * removal can change the order of those that stay. Listener and dispatcher know of each other, so
 * whichever is destroyed first has to release the other.
 */
#include "fyrne/EventDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fyrne/EventListener.h"
#include "fyrne/TypeDb.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

struct Ping {
  int value = 0;
};
struct Pong {};
struct EventsModule {};

class EventDispatcherTest : public testing::TypeDbTest {
protected:
  // The base fixture is set up first because the module with the two event types is bound to its
  // db().
  void SetUp() override {
    TypeDbTest::SetUp();
    db().bindModule<EventsModule>("events", [](TypeDb& typeDb) {
      typeDb.registerEvent<Ping>("Ping");
      typeDb.registerEvent<Pong>("Pong");
    });
  }

  // Log shared by the listeners of a test. They are locals of the test body and refer to it, so
  // they are gone before this member is.
  std::vector<std::string> calls;
};

// Records every event it handles under its name.
class RecordingListener : public EventListener<Any> {
public:
  // The log is held by reference and must outlive the listener.
  RecordingListener(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls) {}
  void handle(const Any& event) override {
    // Uses the name the event type was registered under, so a Ping handled by "typed" is logged as
    // "typed:Ping".
    m_calls.push_back(m_name + ":" + std::string(event.type().name));
  }

private:
  std::string m_name;
  std::vector<std::string>& m_calls;
};

TEST_F(EventDispatcherTest, ListenersOfTheEventTypeAreCalledNewestFirst) {
  EventDispatcher dispatcher;
  EventHandler<Ping> a([&](const Ping& ping) { calls.push_back("a" + std::to_string(ping.value)); });
  EventHandler<Ping> b([&](const Ping& ping) { calls.push_back("b" + std::to_string(ping.value)); });
  EventHandler<Pong> other([&](const Pong&) { calls.push_back("pong"); });
  dispatcher.connect<Ping>(&a);
  dispatcher.connect<Ping>(&b);
  dispatcher.connect<Pong>(&other);
  dispatcher.connect<Ping>(&a);  // again: still once, now the newest

  // The entries were a, b; connecting a again leaves b, a, and walking from the newest gives a7,
  // b7. The Pong listener stays silent.
  dispatcher.dispatch(Any(Ping{7}));
  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));

  calls.clear();
  dispatcher.dispatch(Any(std::optional<Ping>(Ping{8})));  // an engaged optional counts as the event
  EXPECT_EQ(calls, (std::vector<std::string>{"a8", "b8"}));
}

TEST_F(EventDispatcherTest, ListenerOfAnyReceivesTheAnyItselfForTypedAndRunTimeConnections) {
  EventDispatcher dispatcher;
  RecordingListener typed("typed", calls);
  RecordingListener runtime("runtime", calls);
  dispatcher.connect<Ping>(&typed);
  // Here the event type is given as a run-time value instead of a template argument; both ways
  // must lead to the same kind of connection.
  dispatcher.connect(typeInfo<Pong>(), &runtime);

  dispatcher.dispatch(Any(Ping{1}));
  dispatcher.dispatch(Any(Pong{}));
  // Dispatches by type alone, without a value, and accounts for the second "runtime:Pong".
  dispatcher.dispatch<Pong>();
  EXPECT_EQ(calls, (std::vector<std::string>{"typed:Ping", "runtime:Pong", "runtime:Pong"}));
}

// Plain functions cannot capture the fixture's log, so they write to this static one. It outlives
// each test, which is why the tests that use it clear it first.
std::vector<std::string>& pings() {
  static std::vector<std::string> seen;
  return seen;
}
// Dereferences the result of tryGet without a check, so it must only be connected for Ping.
void recordPing(const Any& event) { pings().push_back("function" + std::to_string(event.tryGet<Ping>()->value)); }

TEST_F(EventDispatcherTest, PlainFunctionsStayConnectedOnceWithoutAListener) {
  pings().clear();
  EventDispatcher dispatcher;
  EventHandler<Ping> handler([](const Ping& ping) { pings().push_back("handler" + std::to_string(ping.value)); });
  // The function is a template argument, so there is no listener object to keep alive or to
  // disconnect on destruction.
  dispatcher.connect<Ping, &recordPing>();
  dispatcher.connect<Ping>(&handler);
  dispatcher.connect<Ping, &recordPing>();  // again: still once, now the newest
  dispatcher.dispatch(Any(Ping{3}));
  dispatcher.dispatch(Any(Pong{}));
  EXPECT_EQ(pings(), (std::vector<std::string>{"function3", "handler3"}));
}

void pingA(const Any&) { pings().push_back("a"); }
void pingB(const Any&) { pings().push_back("b"); }
void pingC(const Any&) { pings().push_back("c"); }

// One entry per function: connecting again makes it the newest, disconnecting moves the newest
// entry into its place.
TEST_F(EventDispatcherTest, PlainFunctionsDisconnectByFunctionWithTheNewestTakingTheGap) {
  pings().clear();
  EventDispatcher dispatcher;
  dispatcher.connect<Ping, &pingA>();
  dispatcher.connect<Ping, &pingB>();
  dispatcher.connect<Ping, &pingC>();
  dispatcher.connect<Ping, &pingA>();  // c fills a's place, a is appended: c, b, a
  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(pings(), (std::vector<std::string>{"a", "b", "c"}));

  pings().clear();
  dispatcher.disconnect<Ping, &pingB>();  // a fills b's place: c, a
  // The function and the type together identify a connection, so pingC stays connected for Ping
  // and still shows up in the next dispatch.
  dispatcher.disconnect<Pong, &pingC>();  // another type: nothing connected there
  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(pings(), (std::vector<std::string>{"a", "c"}));

  pings().clear();
  dispatcher.disconnect<Ping, &pingA>();
  dispatcher.disconnect<Ping, &pingA>();  // again: nothing left to remove
  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(pings(), (std::vector<std::string>{"c"}));
}

TEST_F(EventDispatcherTest, DestroyedListenerLeavesAndOthersStillRun) {
  EventDispatcher dispatcher;
  EventHandler<Ping> first([&](const Ping&) { calls.push_back("first"); });
  auto second = std::make_unique<EventHandler<Ping>>([&](const Ping&) { calls.push_back("second"); });
  dispatcher.connect<Ping>(&first);
  dispatcher.connect<Ping>(second.get());
  // The destructor has to take the listener out of the dispatcher; otherwise the dispatch below
  // would call through a dangling pointer.
  second.reset();

  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

// A leaving listener's place goes to the newest one; connecting a listener again removes it
// that way, then appends it.
TEST_F(EventDispatcherTest, LeavingListenerIsReplacedByTheNewest) {
  EventDispatcher dispatcher;
  auto handler = [&](const char* name) {
    // The name is captured by value because the parameter of the outer lambda ends when it
    // returns, long before the handler runs.
    return std::make_unique<EventHandler<Ping>>([this, name](const Ping&) { calls.emplace_back(name); });
  };
  auto a = handler("a");
  auto b = handler("b");
  auto c = handler("c");
  auto d = handler("d");
  for (EventHandler<Ping>* each : {a.get(), b.get(), c.get(), d.get()}) {
    dispatcher.connect<Ping>(each);
  }
  // The entries are a, b, c, d. Without b, d moves into its place and leaves a, d, c, which is
  // called from the newest as c, d, a.
  b.reset();
  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(calls, (std::vector<std::string>{"c", "d", "a"}));

  EventDispatcher other;
  auto e = handler("e");
  auto f = handler("f");
  auto g = handler("g");
  // The second e first removes the old one, so g takes its place and gives g, f. Then e is
  // appended for g, f, e, called as e, f, g.
  for (EventHandler<Ping>* each : {e.get(), f.get(), g.get(), e.get()}) {
    other.connect<Ping>(each);
  }
  calls.clear();
  other.dispatch(Any(Ping{}));
  EXPECT_EQ(calls, (std::vector<std::string>{"e", "f", "g"}));
}

TEST_F(EventDispatcherTest, ListenerMayDisconnectItselfOrAnOtherWhileHandling) {
  EventDispatcher dispatcher;
  // Both pointers are declared before the handlers exist because the lambda of self refers to
  // them.
  std::unique_ptr<EventHandler<Ping>> self;
  std::unique_ptr<EventHandler<Ping>> older;
  EventHandler<Ping> oldest([&](const Ping&) { calls.push_back("oldest"); });
  older = std::make_unique<EventHandler<Ping>>([&](const Ping&) { calls.push_back("older"); });
  self = std::make_unique<EventHandler<Ping>>([&](const Ping&) {
    calls.push_back("self");
    older.reset();                                       // not reached yet: must not be called
    // Only the connection ends here. The listener object stays alive, so its running function is
    // not destroyed beneath it.
    dispatcher.disconnect(typeid(Ping), self.get());  // the running listener itself
  });
  dispatcher.connect<Ping>(&oldest);
  dispatcher.connect<Ping>(older.get());
  dispatcher.connect<Ping>(self.get());

  dispatcher.dispatch(Any(Ping{}));
  // The walk must still get to oldest although two entries were removed during the call.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "oldest"}));
  EXPECT_FALSE(self->isConnected());

  calls.clear();
  dispatcher.dispatch(Any(Ping{}));
  EXPECT_EQ(calls, (std::vector<std::string>{"oldest"}));
}

TEST_F(EventDispatcherTest, DispatcherDestroyedFirstIsForgottenByItsListeners) {
  EventHandler<Ping> handler([&](const Ping&) { calls.push_back("ping"); });
  RecordingListener listener("any", calls);
  {
    EventDispatcher dispatcher;
    dispatcher.connect<Ping>(&handler);
    dispatcher.connect(typeInfo<Pong>(), &listener);
    EXPECT_TRUE(handler.isConnected());
  }
  // The dispatcher died with the scope and has to clear the connection on the side of its
  // listeners, for typed ones and for those of Any alike.
  EXPECT_FALSE(handler.isConnected());
  EXPECT_FALSE(listener.isConnected());
  EXPECT_TRUE(calls.empty());
  // The listeners' destructors must not touch the gone dispatcher (ASan would tell).
}

TEST_F(EventDispatcherTest, ConnectingElsewhereLeavesTheEarlierConnection) {
  EventDispatcher first;
  EventDispatcher second;
  RecordingListener listener("l", calls);
  first.connect<Ping>(&listener);
  // A listener has one connection at a time. Connecting it here takes it out of the first
  // dispatcher, even though dispatcher and event type both differ, so the Ping below reaches
  // nobody.
  second.connect<Pong>(&listener);

  first.dispatch(Any(Ping{}));
  second.dispatch(Any(Pong{}));
  EXPECT_EQ(calls, (std::vector<std::string>{"l:Pong"}));
}

using EventDispatcherDeathTest = EventDispatcherTest;

TEST_F(EventDispatcherDeathTest, DispatchingAnEmptyValueEndsTheProcess) {
  EventDispatcher dispatcher;
  // The statement runs in a child process, so the redirection of assertion output belongs inside
  // it. The process must exit with code 1 and print the failed condition; the parentheses are
  // escaped because the text is a regular expression.
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        dispatcher.dispatch(Any{});
      },
      ::testing::ExitedWithCode(1), "typeIdx != typeid\\(void\\)");
}

}  // namespace
}  // namespace fyrne
