/*
 * Checks how one element passes a prop to a descendant, by forwarding or by redirecting. Two
 * records have to agree: the target notes its source, and the source lists its targets. Forwarding
 * yields to a value the target has of its own, while redirecting drops that value and sends later
 * writes back to the source. The cases in the table start from a fresh tree and compare the
 * target's reports, both records, the value read and the warnings.
 */
#include <fyrne/gui/Element.h>

#include "registry/PropForwarderState.h"
#include "registry/PropTargetState.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using testing::ChangeLog;
using testing::kBoxTag;
using testing::kProp;
using testing::LogLines;
using testing::PropTest;
using testing::textOf;

constexpr PropId kText = kProp<"text">;

// G > A > T with a sibling S of A under the root; A's "text" is "hello", and the change log
// watches T's "text".
class ForwardingTest : public PropTest {
protected:
  void SetUp() override {
    PropTest::SetUp();
    build();
  }

  // The tree in a fresh DOM.
  void build() {
    // The old DOM is destroyed here, so the elements of the last case are stale until they are
    // assigned again below, and the log has to watch the new T.
    dom = std::make_unique<gui::detail::Dom>(nullptr);
    log.lines.clear();
    g = addChild(root(), kBoxTag, "G");
    a = addChild(g, kBoxTag, "A");
    t = addChild(a, kBoxTag, "T");
    s = addChild(root(), kBoxTag, "S");
    a.setProp(kText, Any(std::string("hello")));
    g.setProp(kText, Any(std::string("from G")));
    log.watch(t, kText);
  }

  // The recorded source of T's "text", by id; "" when none.
  std::string recordedSource() {
    const auto* sources = registry().try_get<gui::detail::PropTargetState>(t.entity());
    if (sources == nullptr || !sources->props.contains(kText)) {
      return "";
    }
    const auto& source = sources->props.at(kText);
    return Element{&registry(), source.entity}.id() + (source.redirected ? " redirected" : "");
  }
  // How often A's forward list names T.
  long forwardedByA() {
    const auto* forwarder = registry().try_get<gui::detail::PropForwarderState>(a.entity());
    if (forwarder == nullptr || !forwarder->props.contains(kText)) {
      return 0;
    }
    // Counts entries and does not just look for one, so that a target listed twice would show as
    // 2.
    return std::count(forwarder->props.at(kText).begin(), forwarder->props.at(kText).end(), t.entity());
  }

public:
  // Public because the table's functions get a ForwardingTest reference; a test class derived from
  // it may use protected members through its own type but not through the base.
  Element g, a, t, s;
  ChangeLog log;
};

TEST_F(ForwardingTest, ForwardAndUnforwardCases) {
  struct Case {
    const char* name;
    std::function<void(ForwardingTest&)> before;  // untimed set-up, its reports dropped
    std::function<void(ForwardingTest&)> act;
    std::vector<std::string> reports;  // of T's "text" during `act`
    std::string source;                // the record on T afterwards
    long listed;                       // how often A's list names T
    const char* reads;                 // T's "text" afterwards
    std::vector<std::string> warnings;
  };
  const std::string forwardRefusal = "Props can only be forwarded to children";
  // Unforwarding leaves T empty, since forwarding gave it no value of its own. The first forwarder
  // keeps its place: with G recorded on T, A's call changes nothing, gives no warning, and A's
  // list stays at 0. The refused calls also leave the records as they were, but log one line.
  const Case cases[] = {
      {"forward", {}, [](auto& f) { f.a.forward(kText, f.t); }, {"T set hello"}, "A", 1, "hello", {}},
      {"to a target with its own value",
       [](auto& f) { f.t.setProp(kText, Any(std::string("mine"))); },
       [](auto& f) { f.a.forward(kText, f.t); },
       {},
       "A",
       1,
       "mine",
       {}},
      {"twice",
       [](auto& f) { f.a.forward(kText, f.t); },
       [](auto& f) { f.a.forward(kText, f.t); },
       {},
       "A",
       1,
       "hello",
       {}},
      {"to a target another ancestor forwards to",
       [](auto& f) { f.g.forward(kText, f.t); },
       [](auto& f) { f.a.forward(kText, f.t); },
       {},
       "G",
       0,
       "from G",
       {}},
      {"unforward by the source",
       [](auto& f) { f.a.forward(kText, f.t); },
       [](auto& f) { f.a.unforward(kText, f.t); },
       {"T removed"},
       "",
       0,
       "<empty>",
       {}},
      {"unforward by another element",
       [](auto& f) { f.a.forward(kText, f.t); },
       [](auto& f) { f.g.unforward(kText, f.t); },
       {},
       "A",
       1,
       "hello",
       {}},
      {"to a non-descendant", {}, [](auto& f) { f.s.forward(kText, f.t); }, {}, "", 0, "<empty>", {forwardRefusal}},
      {"a redirected prop",
       [](auto& f) { f.g.redirect(kText, f.a, false); },
       [](auto& f) {
         // Two props in one call, of which G has redirected one to A; the outcome is checked on
         // that one, and there is a single warning.
         const PropId ids[] = {kProp<"rank">, kText};
         f.g.forward(ids, f.t);
       },
       {},
       "",
       0,
       "<empty>",
       {forwardRefusal}},
      {"redirecting a forwarded prop",
       [](auto& f) { f.a.forward(kText, f.t); },
       [](auto& f) { f.a.redirect(kText, f.t, false); },
       {},
       "A",
       1,
       "hello",
       {"Props can only be redirected to children!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    if (c.before) {
      c.before(*this);
    }
    log.take();
    LogLines::instance().clear();
    c.act(*this);
    EXPECT_EQ(log.take(), c.reports);
    EXPECT_EQ(recordedSource(), c.source);
    EXPECT_EQ(forwardedByA(), c.listed);
    EXPECT_EQ(textOf(t.getProp(kText)), c.reads);
    EXPECT_EQ(LogLines::instance().gui(), c.warnings);
  }
}

TEST_F(ForwardingTest, RedirectTakesThePropOverFromTheTarget) {
  t.setProp(kText, Any(std::string("mine")));
  log.take();
  a.redirect(kText, t, false);
  // T read "mine" before and reads A's value now, which is one set for the watcher, not a removal
  // and a set.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"T set hello"}));
  EXPECT_FALSE(t.hasOwnProp(kText)) << "the target's own value is dropped";
  EXPECT_EQ(recordedSource(), "A redirected");

  t.setProp(kText, Any(std::string("written on T")));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"T set written on T"}));
  EXPECT_FALSE(t.hasOwnProp(kText));
  EXPECT_EQ(textOf(a.getProp(kText)), "written on T") << "writes on the target land on the element";
}

TEST_F(ForwardingTest, RedirectWithoutAValueReportsTheTargetsRemoval) {
  // With A empty and T's own value dropped, T has nothing to read. G still has a value, but it is
  // not T's source.
  a.removeProp(kText);
  t.setProp(kText, Any(std::string("mine")));
  log.take();
  const PropId ids[] = {kText};
  a.redirect(ids, t);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"T removed"}));
  EXPECT_TRUE(t.getProp(kText).empty());
}

}  // namespace
}  // namespace fyrne::gui
