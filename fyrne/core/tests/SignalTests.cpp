/*
 * Checks with GoogleTest how delegates bind and compare, and how a signal calls, reorders, drops
 * and collects from its subscribers. Tests subscribe through a Sink built on a Signal, publish
 * through the Signal, and compare a log of calls with the expected order, which runs from newest
 * to oldest. A parameterized fixture goes further and lets listeners change the subscriptions, or
 * publish again, while a publication is still running. The remaining tests cover connection
 * handles and the callback passed to collect. Listeners are bound by address, so each one lives in
 * a fixture or test body that outlasts the publications reaching it.
 */
#include <fyrne/Delegate.h>
#include <fyrne/Signal.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// --- Delegate --------------------------------------------------------------------------------

int twice(int x) { return 2 * x; }
int square(int x) { return x * x; }

// Both add and sub change base, so a test can read from base which instance was called and how
// often. They share one signature, which lets two delegates differ in the member function alone.
struct Counter {
  int base = 0;
  int add(int x) { return base += x; }
  int peek(int x) const { return base + x; }
  int sub(int x) { return base -= x; }
};

int addToCounter(Counter& counter, int x) { return counter.add(x); }
// The cast is valid only if the payload really points to an int, and that int must still be alive
// when the delegate is called, because the value is read at call time.
int fromPayload(const void* payload, int x) { return *static_cast<const int*>(payload) + x; }
int fromPayloadTimesTwo(const void* payload, int x) { return 2 * (*static_cast<const int*>(payload) + x); }

using IntDelegate = fyrne::Delegate<int(int)>;

// One delegate is bound again and again, and each connect replaces the previous target. The
// expected values build on each other through counter.base: 10 + 5 = 15, then 15 + 1 = 16 by
// pointer, then 16 + 4 = 20 through the free function.
TEST(Delegate, CallsEveryKindOfTarget) {
  Counter counter{10};
  const Counter fixed{100};
  const int payload = 1000;

  IntDelegate d;
  EXPECT_FALSE(d);

  d.connect<&twice>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d(4), 8);

  d.connect<&Counter::add>(counter);
  EXPECT_EQ(d(5), 15);
  EXPECT_EQ(counter.base, 15);
  EXPECT_EQ(d.instance(), &counter);

  // A const instance can be bound because peek is a const member; the call returns 100 + 1 and
  // leaves fixed unchanged.
  d.connect<&Counter::peek>(fixed);
  EXPECT_EQ(d(1), 101);

  d.connect<&Counter::add>(&counter);  // by pointer
  EXPECT_EQ(d(1), 16);

  d.connect<&addToCounter>(counter);  // free function taking the instance first
  EXPECT_EQ(d(4), 20);

  d.connect(&fromPayload, &payload);
  EXPECT_EQ(d(7), 1007);

  d.reset();
  EXPECT_FALSE(d);
}

TEST(Delegate, EqualWhenSameFunctionAndSameInstance) {
  Counter a;
  Counter b;
  const int payload = 1;
  const int otherPayload = 2;
  // The function travels in the type of the argument, as an integral_constant, because a template
  // argument must be a constant expression and an ordinary function parameter is not one.
  auto freeFn = [](auto candidate) {
    IntDelegate d;
    d.template connect<decltype(candidate)::value>();
    return d;
  };
  // The instance is taken by reference so that the delegate holds the address of a or b itself. A
  // by-value parameter would leave it pointing at a copy that dies on return, and the
  // same-instance rows would compare unrelated addresses.
  auto bound = [](auto candidate, Counter& instance) {
    IntDelegate d;
    d.template connect<decltype(candidate)::value>(instance);
    return d;
  };
  using Twice = std::integral_constant<int (*)(int), &twice>;
  using Square = std::integral_constant<int (*)(int), &square>;
  using Add = std::integral_constant<int (Counter::*)(int), &Counter::add>;
  using Sub = std::integral_constant<int (Counter::*)(int), &Counter::sub>;

  struct Case {
    const char* name;
    IntDelegate left;
    IntDelegate right;
    bool equal;
  };
  const Case cases[] = {
      {"both empty", IntDelegate{}, IntDelegate{}, true},
      {"empty and bound", IntDelegate{}, freeFn(Twice{}), false},
      {"same free function", freeFn(Twice{}), freeFn(Twice{}), true},
      {"different free functions", freeFn(Twice{}), freeFn(Square{}), false},
      {"same member, same instance", bound(Add{}, a), bound(Add{}, a), true},
      {"same member, other instance", bound(Add{}, a), bound(Add{}, b), false},
      {"other member, same instance", bound(Add{}, a), bound(Sub{}, a), false},
      {"same payload function and payload", IntDelegate{&fromPayload, &payload}, IntDelegate{&fromPayload, &payload},
       true},
      {"same payload function, other payload", IntDelegate{&fromPayload, &payload},
       IntDelegate{&fromPayload, &otherPayload}, false},
      {"other payload function, same payload", IntDelegate{&fromPayload, &payload},
       IntDelegate{&fromPayloadTimesTwo, &payload}, false},
  };
  // Both operators are checked for each row, so == and != cannot drift apart; the trace puts the
  // row's name into a failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
  }
}

// --- Publication order -----------------------------------------------------------------------

std::vector<std::string>* gLog = nullptr;

// A free function has no instance to carry a log pointer, so it writes through gLog, which must be
// set before a publication reaches it.
void freeListener(int) { gLog->push_back("free"); }

// Two handlers with the same signature let one instance hold two subscriptions, which the log
// tells apart by the ".other" suffix.
struct Named {
  std::string name;
  std::vector<std::string>* log;
  void onEvent(int) { log->push_back(name); }
  void onOther(int) { log->push_back(name + ".other"); }
};

// The sink is initialized from signal, so signal has to stay declared before it.
class SignalOrder : public ::testing::Test {
 public:  // the table in ReconnectingMovesToTheNewestPlace reaches the members through a reference
  // gLog points into this fixture object, so TearDown clears it before the object is destroyed and
  // no later test can write to a dead log.
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }

  // Clearing first means the returned copy holds the calls of this publication only, not those of
  // earlier steps in the same test.
  std::vector<std::string> publish() {
    log.clear();
    signal.publish(0);
    return log;
  }

  std::vector<std::string> log;
  Named a{"a", &log};
  Named b{"b", &log};
  Named c{"c", &log};
  fyrne::Signal<void(int)> signal;
  fyrne::Sink<void(int)> sink{signal};
};

TEST_F(SignalOrder, NewestSubscriberIsCalledFirst) {
  sink.connect<&Named::onEvent>(a);
  sink.connect<&freeListener>();
  sink.connect<&Named::onEvent>(b);
  sink.connect<&Named::onOther>(a);
  EXPECT_EQ(signal.size(), 4u);
  EXPECT_EQ(publish(), (std::vector<std::string>{"a.other", "b", "free", "a"}));
}

// Connecting a delegate that is already present moves it instead of adding a second entry, so the
// size stays 4 in every step. The starting order is free, c, b, a; reconnecting a gives a, free,
// c, b.
TEST_F(SignalOrder, ReconnectingMovesToTheNewestPlace) {
  sink.connect<&Named::onEvent>(a);
  sink.connect<&Named::onEvent>(b);
  sink.connect<&Named::onEvent>(c);
  sink.connect<&freeListener>();

  struct Step {
    const char* name;
    void (*reconnect)(SignalOrder&);
    std::vector<std::string> expected;
  };
  // Each row starts from the order the previous row left, so rows cannot be reordered or removed
  // without changing the later expectations. The lambdas capture nothing, as they must to convert
  // to plain function pointers, and get the fixture as an argument instead.
  const Step steps[] = {
      {"oldest member", [](SignalOrder& t) { t.sink.connect<&Named::onEvent>(t.a); }, {"a", "free", "c", "b"}},
      {"free function", [](SignalOrder& t) { t.sink.connect<&freeListener>(); }, {"free", "a", "c", "b"}},
      {"newest again", [](SignalOrder& t) { t.sink.connect<&freeListener>(); }, {"free", "a", "c", "b"}},
      {"through a delegate",
       [](SignalOrder& t) {
         fyrne::Delegate<void(int)> d;
         d.connect<&Named::onEvent>(t.c);
         t.sink.connect(d);
       },
       {"c", "free", "a", "b"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.reconnect(*this);
    EXPECT_EQ(sink.size(), 4u);
    EXPECT_EQ(publish(), step.expected);
  }
}

// Disconnecting by instance drops both onEvent and onOther of that object and leaves the free
// function alone, since it is bound to no instance. The instance may be given by reference or by
// pointer.
TEST_F(SignalOrder, DisconnectByInstanceRemovesAllItsDelegates) {
  sink.connect<&Named::onEvent>(a);
  sink.connect<&Named::onEvent>(b);
  sink.connect<&Named::onOther>(a);
  sink.connect<&freeListener>();
  sink.connect<&Named::onOther>(b);

  sink.disconnect(a);
  EXPECT_EQ(publish(), (std::vector<std::string>{"b.other", "free", "b"}));
  sink.disconnect(&b);
  EXPECT_EQ(publish(), (std::vector<std::string>{"free"}));
  sink.disconnect<&freeListener>();
  EXPECT_TRUE(sink.empty());
  EXPECT_TRUE(signal.empty());
}

TEST_F(SignalOrder, DisconnectOneDelegateKeepsTheOthersInOrder) {
  sink.connect<&Named::onEvent>(a);
  sink.connect<&Named::onOther>(a);
  sink.connect<&Named::onEvent>(b);
  sink.connect<&Named::onEvent>(c);

  sink.disconnect<&Named::onOther>(a);
  EXPECT_EQ(publish(), (std::vector<std::string>{"c", "b", "a"}));
  sink.disconnect<&Named::onEvent>(b);
  EXPECT_EQ(publish(), (std::vector<std::string>{"c", "a"}));
  sink.disconnect<&Named::onEvent>(b);  // not connected: no effect
  EXPECT_EQ(sink.size(), 2u);
  sink.disconnect();
  EXPECT_TRUE(sink.empty());
}

// With a, b, c, d connected, removing b moves d into its place, giving a, d, c from oldest to
// newest and so the calls c, d, a. Reconnecting a in a, b, c first moves c into the place of a and
// then appends a, giving c, b, a. The calls are then a, b, c, where an order-keeping signal would
// call a, c, b.
TEST_F(SignalOrder, MoveLastRemovalPutsTheNewestIntoTheFreedPlace) {
  fyrne::MoveLastSignal<void(int)> moving;
  fyrne::Sink<void(int)> movingSink{moving};
  Named d{"d", &log};
  auto publishMoving = [&] {
    log.clear();
    moving.publish(0);
    return log;
  };
  for (Named* named : {&a, &b, &c, &d}) {
    movingSink.connect<&Named::onEvent>(*named);
  }
  movingSink.disconnect<&Named::onEvent>(b);
  EXPECT_EQ(publishMoving(), (std::vector<std::string>{"c", "d", "a"}));

  movingSink.disconnect();
  for (Named* named : {&a, &b, &c}) {
    movingSink.connect<&Named::onEvent>(*named);
  }
  movingSink.connect<&Named::onEvent>(a);
  EXPECT_EQ(publishMoving(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(SignalArguments, EverySubscriberGetsTheSameArguments) {
  // Passed by value: each subscriber must get its own intact copy, none moved from.
  fyrne::Signal<void(std::string, const std::string&)> signal;
  fyrne::Sink sink{signal};
  std::vector<std::string> seen;
  // take moves from its by-value parameter, so if both subscribers shared one string object, the
  // second would see what the first left behind.
  struct Taker {
    std::vector<std::string>* seen;
    void take(std::string byValue, const std::string& byReference) {
      seen->push_back(std::move(byValue) + "|" + byReference);
    }
  };
  Taker first{&seen};
  Taker second{&seen};
  sink.connect<&Taker::take>(first);
  sink.connect<&Taker::take>(second);
  const std::string text(40, 'x');  // longer than the small-string buffer
  signal.publish(text, text);
  EXPECT_EQ(seen, (std::vector<std::string>{text + "|" + text, text + "|" + text}));
}

// --- Changes during publication --------------------------------------------------------------

enum class OpKind { Disconnect, Connect, Release, DisconnectAll, Publish };

// DisconnectAll and Publish ignore target and can leave it at -1. The other kinds use it as an
// array index, so there it must be from 0 to 5.
struct Op {
  OpKind kind;
  int target = -1;
};

// Ops that a subscriber runs the first time it is called.
struct Reaction {
  int actor;
  std::vector<Op> ops;
};

// The name becomes part of the generated test name, so it must be unique and made of letters and
// digits. secondPublication also serves as the expected subscriber count after the changes.
struct MutationCase {
  const char* name;
  std::vector<Reaction> reactions;
  std::vector<int> firstPublication;
  std::vector<int> secondPublication;
  fyrne::SignalRemoval removal = fyrne::SignalRemoval::kKeepOrder;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

// Listeners 0..3 are connected in order, so a publication calls 3, 2, 1, 0.
class SignalMutation : public ::testing::TestWithParam<MutationCase> {
 protected:
  struct Listener {
    SignalMutation* test;
    int id;
    void onEvent(int) { test->called(id); }
  };

  // Listeners 4 and 5 start unconnected, which leaves them free for Connect operations.
  static constexpr int kInitial = 4;

  // All six listeners are filled in, not just the connected ones, because a listener connected
  // later by an operation also needs a valid test pointer.
  void SetUp() override {
    for (int id = 0; id < static_cast<int>(listeners.size()); ++id) {
      listeners[static_cast<std::size_t>(id)] = Listener{this, id};
    }
    for (int id = 0; id < kInitial; ++id) {
      connections[static_cast<std::size_t>(id)] = sink.connect<&Listener::onEvent>(listener(id));
    }
  }

  Listener& listener(int id) { return listeners[static_cast<std::size_t>(id)]; }

  // Only the outer publication comes through here. A nested one calls signal.publish directly, so
  // its calls are added to the same list instead of clearing it.
  std::vector<int> publish() {
    calls.clear();
    signal.publish(0);
    return calls;
  }

  // The call is recorded before the operations run, so a nested publication's entries follow that
  // of the listener that started it. std::exchange empties the pending list before the loop
  // begins, so a reaction runs once; without that, a listener that publishes would be called by
  // its own publication and recurse without end.
  void called(int id) {
    calls.push_back(id);
    for (const Op& op : std::exchange(pending[static_cast<std::size_t>(id)], {})) {
      switch (op.kind) {
        case OpKind::Disconnect:
          sink.disconnect<&Listener::onEvent>(listener(op.target));
          break;
        case OpKind::Connect:
          connections[static_cast<std::size_t>(op.target)] = sink.connect<&Listener::onEvent>(listener(op.target));
          break;
        case OpKind::Release:
          connections[static_cast<std::size_t>(op.target)].release();
          break;
        case OpKind::DisconnectAll:
          sink.disconnect();
          break;
        case OpKind::Publish:
          signal.publish(0);
          break;
      }
    }
  }

  fyrne::Signal<void(int)> signal{GetParam().removal};
  fyrne::Sink<void(int)> sink{signal};
  std::array<Listener, 6> listeners{};
  std::array<fyrne::Connection, 6> connections{};
  std::array<std::vector<Op>, 6> pending{};
  std::vector<int> calls;
};

// A delegate removed before its turn is skipped, and one connected during the walk waits for the
// next publication. Pending operations are cleared in between, so the second publication shows the
// settled order with no further changes. The size check then confirms that nothing remains
// subscribed beyond the listeners called.
TEST_P(SignalMutation, PublicationFollowsTheWalkRule) {
  const MutationCase& c = GetParam();
  for (const Reaction& reaction : c.reactions) {
    pending[static_cast<std::size_t>(reaction.actor)] = reaction.ops;
  }
  EXPECT_EQ(publish(), c.firstPublication);
  pending = {};
  EXPECT_EQ(publish(), c.secondPublication);
  EXPECT_EQ(signal.size(), c.secondPublication.size());
}

constexpr auto kDisconnect = OpKind::Disconnect;
constexpr auto kConnect = OpKind::Connect;
// In MoveLastDisconnectOldestNotYetCalled, listener 3 removes 0 while 1 and 2 still wait. The
// expected order from oldest to newest is then 2, 1, 3: 2, the last one waiting, takes the place
// of 0, and 3 takes the place of 2. Putting 3 straight into the place of 0 would put an already
// called listener among the waiting ones.
constexpr auto kMoveLast = fyrne::SignalRemoval::kMoveLast;

// A row lists the name, the reactions, the calls of the publication in which they run, and the
// calls of the next one. In ReconnectNotYetCalled, listener 2 reconnects 0, which moves to the
// newest end that the walk has already passed: the first list is 3, 2, 1 and the second 0, 3, 2,
// 1. In NestedPublication, listener 3 publishes again, so the inner 3, 2, 1, 0 appears right after
// the outer 3, and the outer walk then resumes with 2, 1, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalMutation,
    ::testing::Values(
        MutationCase{"NoChanges", {}, {3, 2, 1, 0}, {3, 2, 1, 0}},
        MutationCase{"DisconnectSelfFirstCalled", {{3, {{kDisconnect, 3}}}}, {3, 2, 1, 0}, {2, 1, 0}},
        MutationCase{"DisconnectSelfInTheMiddle", {{2, {{kDisconnect, 2}}}}, {3, 2, 1, 0}, {3, 1, 0}},
        MutationCase{"DisconnectSelfLastCalled", {{0, {{kDisconnect, 0}}}}, {3, 2, 1, 0}, {3, 2, 1}},
        MutationCase{"DisconnectNotYetCalled", {{3, {{kDisconnect, 1}}}}, {3, 2, 0}, {3, 2, 0}},
        MutationCase{"DisconnectNextInLine", {{2, {{kDisconnect, 1}}}}, {3, 2, 0}, {3, 2, 0}},
        MutationCase{"DisconnectOldestNotYetCalled", {{3, {{kDisconnect, 0}}}}, {3, 2, 1}, {3, 2, 1}},
        MutationCase{"DisconnectAlreadyCalled", {{1, {{kDisconnect, 3}}}}, {3, 2, 1, 0}, {2, 1, 0}},
        MutationCase{"DisconnectCalledAndNotYetCalled",
                     {{2, {{kDisconnect, 3}, {kDisconnect, 1}}}},
                     {3, 2, 0},
                     {2, 0}},
        MutationCase{"DisconnectSelfAndNotYetCalled", {{2, {{kDisconnect, 2}, {kDisconnect, 0}}}}, {3, 2, 1}, {3, 1}},
        MutationCase{"ReleaseConnectionOfNotYetCalled", {{3, {{OpKind::Release, 1}}}}, {3, 2, 0}, {3, 2, 0}},
        MutationCase{"DisconnectAll", {{3, {{OpKind::DisconnectAll}}}}, {3}, {}},
        MutationCase{"ConnectNew", {{2, {{kConnect, 4}}}}, {3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        MutationCase{"DisconnectSelfThenConnectNew",
                     {{2, {{kDisconnect, 2}, {kConnect, 4}}}},
                     {3, 2, 1, 0},
                     {4, 3, 1, 0}},
        MutationCase{"ReconnectNotYetCalled", {{2, {{kConnect, 0}}}}, {3, 2, 1}, {0, 3, 2, 1}},
        MutationCase{"ReconnectSelf", {{2, {{kConnect, 2}}}}, {3, 2, 1, 0}, {2, 3, 1, 0}},
        MutationCase{"ReconnectAlreadyCalled", {{0, {{kConnect, 2}}}}, {3, 2, 1, 0}, {2, 3, 1, 0}},
        MutationCase{"NestedPublication", {{3, {{OpKind::Publish}}}}, {3, 3, 2, 1, 0, 2, 1, 0}, {3, 2, 1, 0}},
        MutationCase{"DisconnectInsideNestedPublication",
                     {{3, {{OpKind::Publish}}}, {1, {{kDisconnect, 2}}}},
                     {3, 3, 2, 1, 0, 1, 0},
                     {3, 1, 0}},
        MutationCase{"ConnectThenNestedPublication",
                     {{3, {{kConnect, 4}, {OpKind::Publish}}}},
                     {3, 4, 3, 2, 1, 0, 2, 1, 0},
                     {4, 3, 2, 1, 0}},
        // Removal by moving the last delegate into the place: every remaining delegate is still
        // called once by each running publication, in whatever order the moves leave.
        MutationCase{"MoveLastDisconnectSelf", {{2, {{kDisconnect, 2}}}}, {3, 2, 1, 0}, {3, 1, 0}, kMoveLast},
        MutationCase{"MoveLastDisconnectAlreadyCalled", {{1, {{kDisconnect, 3}}}}, {3, 2, 1, 0}, {2, 1, 0}, kMoveLast},
        MutationCase{"MoveLastDisconnectNextInLine", {{1, {{kDisconnect, 0}}}}, {3, 2, 1}, {2, 1, 3}, kMoveLast},
        MutationCase{"MoveLastDisconnectOldestNotYetCalled", {{3, {{kDisconnect, 0}}}}, {3, 1, 2}, {3, 1, 2}, kMoveLast},
        MutationCase{"MoveLastReconnectNotYetCalled", {{2, {{kConnect, 0}}}}, {3, 2, 1}, {0, 2, 3, 1}, kMoveLast},
        MutationCase{"MoveLastDisconnectNotYetCalledInNestedPublications",
                     {{3, {{OpKind::Publish}}}, {2, {{kDisconnect, 0}}}},
                     {3, 3, 2, 1, 2, 1},
                     {3, 2, 1},
                     kMoveLast}),
    [](const ::testing::TestParamInfo<MutationCase>& param) { return std::string(param.param.name); });

// --- Connections -----------------------------------------------------------------------------

struct Tally {
  int hits = 0;
  void hit() { ++hits; }
};

class SignalConnections : public ::testing::Test {
 protected:
  fyrne::Signal<void()> signal;
  fyrne::Sink<void()> sink{signal};
  Tally kept;
  Tally dropped;
};

// An empty handle can be released, and so can one that was already released. The second release
// must leave the other subscription in place, which the final size of 1 confirms.
TEST_F(SignalConnections, ReleaseDisconnectsOnlyItsDelegate) {
  fyrne::Connection none;
  EXPECT_FALSE(none);
  none.release();  // harmless

  sink.connect<&Tally::hit>(kept);
  fyrne::Connection connection = sink.connect<&Tally::hit>(dropped);
  EXPECT_TRUE(connection);
  connection.release();
  EXPECT_FALSE(connection);
  connection.release();

  signal.publish();
  EXPECT_EQ(kept.hits, 1);
  EXPECT_EQ(dropped.hits, 0);
  EXPECT_EQ(signal.size(), 1u);
}

// The first publication reaches both tallies, and the second comes after the inner scope has
// ended, so kept counts 2 and dropped 1.
TEST_F(SignalConnections, ScopedConnectionDisconnectsWhenDestroyed) {
  sink.connect<&Tally::hit>(kept);
  {
    fyrne::ScopedConnection scoped = sink.connect<&Tally::hit>(dropped);
    EXPECT_TRUE(scoped);
    signal.publish();
  }
  signal.publish();
  EXPECT_EQ(kept.hits, 2);
  EXPECT_EQ(dropped.hits, 1);
  EXPECT_EQ(signal.size(), 1u);
}

// Exactly one handle owns a subscription at a time. kept is handed from inner to outer to moved
// and stays connected throughout, so it is hit by both publications.
TEST_F(SignalConnections, ScopedConnectionOwnershipMoves) {
  Tally third;
  fyrne::ScopedConnection outer;
  {
    fyrne::ScopedConnection inner = sink.connect<&Tally::hit>(kept);
    outer = std::move(inner);  // the moved-from handle must not disconnect
    EXPECT_FALSE(inner);       // NOLINT(bugprone-use-after-move)
  }
  signal.publish();
  EXPECT_EQ(kept.hits, 1);

  fyrne::ScopedConnection moved{std::move(outer)};
  // outer was just moved from, so this assignment must not disconnect kept, which now belongs to
  // moved. The next assignment replaces dropped before anything is published, hence its 0 hits.
  outer = sink.connect<&Tally::hit>(dropped);
  outer = sink.connect<&Tally::hit>(third);  // releases the connection it held
  signal.publish();
  EXPECT_EQ(kept.hits, 2);
  EXPECT_EQ(dropped.hits, 0);
  EXPECT_EQ(third.hits, 1);

  moved.release();
  EXPECT_FALSE(moved);
  outer.release();
  EXPECT_TRUE(signal.empty());
}

// --- Results ---------------------------------------------------------------------------------

int one() { return 1; }
int two() { return 2; }
int three() { return 3; }

// The callback's return type decides how far the walk goes: one returning void sees every result,
// while one returning bool ends the walk with true. Here 3 gives false and 2 gives true, so the
// result of one is never gathered.
TEST(SignalCollect, GathersResultsNewestFirstAndStopsOnRequest) {
  fyrne::Signal<int()> signal;
  fyrne::Sink sink{signal};
  sink.connect<&one>();
  sink.connect<&two>();
  sink.connect<&three>();

  std::vector<int> all;
  signal.collect([&](int value) { all.push_back(value); });
  EXPECT_EQ(all, (std::vector<int>{3, 2, 1}));

  std::vector<int> some;
  signal.collect([&](int value) {
    some.push_back(value);
    return value == 2;  // true stops the walk
  });
  EXPECT_EQ(some, (std::vector<int>{3, 2}));

  // With a void signature there is no result to pass on, so the callback takes no parameter and
  // runs once per subscriber; the signal's arguments follow it in the call. The later publish does
  // not run the callback but does reach the counter, so calls stays 1 while base becomes 5 + 5 =
  // 10.
  fyrne::Signal<void(int)> silent;
  fyrne::Sink silentSink{silent};
  Counter counter;
  silentSink.connect<&Counter::add>(counter);  // result dropped
  int calls = 0;
  silent.collect([&] { ++calls; }, 5);
  silent.publish(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(counter.base, 10);
}

// A Sink connects but cannot publish, so an owner can hand it out and keep publishing private.
template <typename T>
concept CanPublish = requires(T& t) { t.publish(1); };
// These checks fail the build, not a test run. The positive one shows that the concept can be met
// at all, so the negative one cannot hold merely because the expression in it is malformed.
static_assert(CanPublish<fyrne::Signal<void(int)>>);
static_assert(!CanPublish<fyrne::Sink<void(int)>>);

}  // namespace
