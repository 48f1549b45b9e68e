/*
 * Checks the element tree: child order, the notifications sent on each change, the queries, and
 * the Yoga layout nodes that mirror the tree. Changes go through an element's child slot, and
 * their result is compared in the sibling links, the child sequence, the tags and the log of
 * handler calls. The table of tree cases runs its operations between two passes of
 * expectTreeInvariants, so a new operation needs just a row. Further tests cover handlers and
 * loops during which the tree changes. New elements start detached and carry the Removed tag until
 * they are attached.
 */
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "registry/DomNodeState.h"
#include "registry/ElementSequence.h"
#include "registry/ElementState.h"
#include "registry/HierarchySignals.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"
#include "support/ElementTreeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::DomNodeState;
using detail::ElementSequence;
using detail::ElementState;
using detail::GuiEntity;
using detail::kNullEntity;
using detail::YogaNodeState;
namespace Tags = detail::Tags;
using testing::ElementTreeTest;
using testing::hierarchyLog;
using testing::kBoxTag;
using testing::kLoggedTag;
using testing::kRowTag;

// Goes through the slot's public iterator, so a check with it covers iteration as well as the
// order.
std::vector<std::string> childIds(const Element::Slot& slot) {
  std::vector<std::string> ids;
  for (Element child : slot) {
    ids.push_back(child.id());
  }
  return ids;
}

// The tree's invariants for every element of the registry: a parent's forward and backward
// links, its sequence and its count agree; detached elements have no links; attached ones
// reach a root.
void expectTreeInvariants(detail::GuiRegistry& registry) {
  registry.view<DomNodeState>().each([&](GuiEntity entity) {
    const Element element{&registry, entity};
    SCOPED_TRACE("element " + element.id());
    const auto& node = registry.get<DomNodeState>(entity);
    // An element may lack a sequence component, which counts as having no children.
    const auto* sequence = registry.try_get<ElementSequence>(entity);
    std::vector<GuiEntity> forward;
    GuiEntity previous = kNullEntity;
    // Follows next from the first child and compares each prev with the child just visited. For a,
    // b, c the expected prev values are null, a, b, and lastChild must then be c.
    for (GuiEntity child = node.firstChild; child != kNullEntity; child = registry.get<DomNodeState>(child).next) {
      const auto& childNode = registry.get<DomNodeState>(child);
      EXPECT_EQ(childNode.parent, entity);
      EXPECT_EQ(childNode.prev, previous);
      forward.push_back(child);
      previous = child;
      // A cap against an endless walk, which also limits these tests to 1000 children per parent.
      // ASSERT returns from the lambda alone, so the remaining elements are still checked.
      ASSERT_LE(forward.size(), 1000u) << "the sibling links run in a circle";
    }
    EXPECT_EQ(node.lastChild, previous);
    EXPECT_EQ(sequence != nullptr ? sequence->ents : std::vector<GuiEntity>{}, forward);
    EXPECT_EQ(node.childCount, static_cast<int>(forward.size()));
    // This concerns the links to a parent and siblings only. A detached element may well have
    // children, and those do not carry the tag themselves.
    if (registry.any_of<Tags::Removed>(entity)) {
      EXPECT_EQ(node.parent, kNullEntity);
      EXPECT_EQ(node.prev, kNullEntity);
      EXPECT_EQ(node.next, kNullEntity);
    } else {
      EXPECT_TRUE(element.root().isValid());
    }
  });
}

// The elements of a case: "P" and "Q" are attached under the root, the rest ("a" to "e", "x")
// are detached until a case's set-up appends them; all log their notifications.
struct TreeCase {
  std::string name;
  // A map iterates by key, so the children of "P" are appended before those of "Q", whatever order
  // the row is written in.
  std::map<std::string, std::vector<std::string>> before;  // parent -> children appended first
  std::function<void(std::map<std::string, Element>&)> operation;
  // Only parents named here are compared, so a row must list each parent whose children it wants
  // checked.
  std::map<std::string, std::vector<std::string>> after;  // parent -> children afterwards
  // The complete list in order. An extra notification fails the case just as a missing one does.
  std::vector<std::string> log;
};

// Test names and failure reports show a case by its name.
void PrintTo(const TreeCase& tc, std::ostream* out) { *out << tc.name; }

class ElementTreeOperations : public ElementTreeTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ElementTreeOperations, ChildOrderNotificationsAndInvariants) {
  const TreeCase& tc = GetParam();
  // Indexing with an unknown name quietly adds an invalid Element, so a misspelt name in a row
  // does not fail at the lookup.
  std::map<std::string, Element> e;
  // These seven take entities 2 to 8, after the root and its layer. The element created in
  // CreateAppendsTheNewElement is therefore expected as "9", and another name in this list would
  // shift that number.
  for (const char* name : {"P", "Q", "a", "b", "c", "d", "x"}) {
    e[name] = make(kLoggedTag, name);
  }
  root().children().append(e["P"]);
  root().children().append(e["Q"]);
  for (const auto& [parent, children] : tc.before) {
    for (const auto& child : children) {
      e[parent].children().append(e[child]);
    }
  }
  // Checked before the operation too, so that a broken set-up is not mistaken for a fault of the
  // operation.
  expectTreeInvariants(registry());
  // The appends of the set-up were logged as well and must not count towards the case.
  hierarchyLog().clear();

  tc.operation(e);

  for (const auto& [parent, children] : tc.after) {
    EXPECT_EQ(childIds(e[parent].children()), children) << "children of " << parent;
  }
  EXPECT_EQ(hierarchyLog(), tc.log);
  expectTreeInvariants(registry());
}

std::vector<TreeCase> treeCases() {
  // The number in a log line is the child's index at the time of the change. Clear therefore
  // reports 0 twice, as "b" moves to the front once "a" is gone. When "a" replaces its sibling "c"
  // in a, b, c, it first leaves index 0, which moves "c" to index 1, and that is the index at
  // which "a" is then reported.
  return {
      {"AppendToEmptySlot", {}, [](auto& e) { e["P"].children().append(e["a"]); }, {{"P", {"a"}}},
       {"onAppended a", "onChildAppended P a 0"}},
      {"AppendOfTheLastChildChangesNothing", {{"P", {"a", "b"}}}, [](auto& e) { e["P"].children().append(e["b"]); },
       {{"P", {"a", "b"}}}, {}},
      {"AppendOfAnEarlierChildMovesItToTheEnd", {{"P", {"a", "b", "c"}}},
       [](auto& e) { e["P"].children().append(e["a"]); }, {{"P", {"b", "c", "a"}}},
       {"onRemoved a", "onChildRemoved P a 0", "onAppended a", "onChildAppended P a 2"}},
      {"AppendFromAnotherParent", {{"P", {"a"}}, {"Q", {"b", "c"}}}, [](auto& e) { e["P"].children().append(e["b"]); },
       {{"P", {"a", "b"}}, {"Q", {"c"}}},
       {"onRemoved b", "onChildRemoved Q b 0", "onAppended b", "onChildAppended P b 1"}},
      {"CreateAppendsTheNewElement", {{"P", {"a"}}},
       [](auto& e) {
         Element made = e["P"].children().create(kLoggedTag);
         EXPECT_EQ(made.parent(), e["P"]);
         EXPECT_EQ(e["P"].children().back(), made);
       },
       // Without an "id" prop the new element shows as its entity; its handlers connect at set-up.
       {{"P", {"a", "9"}}}, {"onAppended 9", "onChildAppended P 9 1"}},
      {"ReplaceKeepsTheIndexWithoutRemovalNotifications", {{"P", {"a", "b", "c"}}},
       [](auto& e) {
         e["P"].children().replace(e["b"], e["x"]);
         // The replaced element is not in the log, so its links are read directly to show that it
         // was really taken out of the tree.
         const auto& old = e["b"].registry()->template get<DomNodeState>(e["b"].entity());
         EXPECT_TRUE(e["b"].registry()->template any_of<Tags::Removed>(e["b"].entity()));
         EXPECT_EQ(old.parent, kNullEntity);
         EXPECT_EQ(old.prev, kNullEntity);
         EXPECT_EQ(old.next, kNullEntity);
         // This differs from remove, which sets the logical parent to null.
         EXPECT_EQ(e["b"].parent(), e["P"]) << "the logical parent is left as it was";
       },
       {{"P", {"a", "x", "c"}}}, {"onAppended x", "onChildAppended P x 1"}},
      {"ReplaceWithASiblingMovesIt", {{"P", {"a", "b", "c"}}},
       [](auto& e) { e["P"].children().replace(e["c"], e["a"]); }, {{"P", {"b", "a"}}},
       {"onRemoved a", "onChildRemoved P a 0", "onAppended a", "onChildAppended P a 1"}},
      {"ReplaceSelfFromAnotherParent", {{"P", {"a", "b"}}, {"Q", {"c"}}}, [](auto& e) { e["a"].replaceSelf(e["c"]); },
       {{"P", {"c", "b"}}, {"Q", {}}},
       {"onRemoved c", "onChildRemoved Q c 0", "onAppended c", "onChildAppended P c 0"}},
      {"RemoveOfADetachedElementIsRefused", {{"P", {"a"}}, {"Q", {"b"}}},
       [](auto& e) {
         // Refused calls return false and log nothing. The child lists of both parents must come
         // out unchanged.
         EXPECT_FALSE(e["P"].children().remove(e["x"]));
         EXPECT_FALSE(e["x"].removeFromParent());
         EXPECT_FALSE(e["P"].children().remove(e["b"])) << "a child of another parent";
       },
       {{"P", {"a"}}, {"Q", {"b"}}}, {}},
      {"RemoveOfAMiddleChild", {{"P", {"a", "b", "c"}}},
       [](auto& e) { EXPECT_TRUE(e["P"].children().remove(e["b"])); }, {{"P", {"a", "c"}}},
       {"onRemoved b", "onChildRemoved P b 1"}},
      {"Clear", {{"P", {"a", "b"}}}, [](auto& e) { e["P"].children().clear(); }, {{"P", {}}},
       {"onRemoved a", "onChildRemoved P a 0", "onRemoved b", "onChildRemoved P b 0"}},
  };
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made up of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ElementTreeOperations, ::testing::ValuesIn(treeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& tested) { return tested.param.name; });

// Handlers run newest first and may change the tree again: a parent that sends every new
// child on to a second parent.
void forwardToSecondChild(Element parent, Element child, int) {
  // Logged before the append, so this line comes ahead of the notifications that the append
  // causes.
  hierarchyLog().push_back("forward " + child.id());
  // Taking the child into the second element's slot removes it from this parent, while this
  // parent's own append is still being reported.
  parent.children().at(1).children().append(child);
}

TEST_F(ElementTreeTest, HandlersMayChangeTheTreeAgain) {
  Element p = addChild(root(), kLoggedTag, "P");
  addChild(p, kLoggedTag, "first");
  Element q = addChild(p, kLoggedTag, "Q");
  // Connected after "first" and "Q" were added, so those two are not forwarded. Only "P" gets this
  // handler, so the append to "Q" does not forward again.
  Sink{registry().get<detail::HierarchySignals>(p.entity()).onChildAppended()}.connect<&forwardToSecondChild>();
  hierarchyLog().clear();

  p.children().append(make(kLoggedTag, "a"));
  EXPECT_EQ(childIds(p.children()), (std::vector<std::string>{"first", "Q"}));
  EXPECT_EQ(childIds(q.children()), std::vector<std::string>{"a"});
  // The forwarding handler is newer than the logging one and runs before it. The move to "Q" is
  // thus fully logged first, and the line for "P" comes last, still with index 2, although "a" has
  // already left "P".
  EXPECT_EQ(hierarchyLog(), (std::vector<std::string>{"onAppended a", "forward a", "onRemoved a", "onChildRemoved P a 2",
                                                      "onAppended a", "onChildAppended Q a 0", "onChildAppended P a 2"}));
  expectTreeInvariants(registry());
}

TEST_F(ElementTreeTest, AttachMarksTheElementAndItsParents) {
  Element p = addChild(root(), kBoxTag, "P");
  Element a = make(kBoxTag, "a");
  EXPECT_FALSE(a.newlyAppended());
  p.children().append(a);
  EXPECT_TRUE(a.newlyAppended());
  // The new child gets the state mark, while the sort order is marked on the parent whose child
  // list changed.
  EXPECT_TRUE(registry().any_of<Tags::ElementStateInvalidated>(a.entity()));
  EXPECT_TRUE(registry().any_of<Tags::SortOrderInvalidated>(p.entity()));
  EXPECT_EQ(registry().get<ElementState>(a.entity()).logicalParent, p.entity());

  p.children().remove(a);
  EXPECT_EQ(registry().get<ElementState>(a.entity()).logicalParent, kNullEntity);
  a.invalidateState(4);
  a.invalidateState(1);
  // The masks of both calls are combined, 4 | 1 = 5, so a later call does not lose the bits of an
  // earlier one.
  EXPECT_EQ(registry().get<Tags::ElementStateInvalidated>(a.entity()).changeMask, 5u);
}

TEST_F(ElementTreeTest, Queries) {
  Element p = addChild(root(), kBoxTag, "P");
  Element a = addChild(p, kBoxTag, "a");
  Element b = addChild(p, kBoxTag, "b");
  Element c = addChild(p, kBoxTag, "c");
  Element a1 = addChild(a, kBoxTag, "a1");

  EXPECT_EQ(p.tag(), "box");
  EXPECT_EQ(Element{}.tag(), "INVALID");
  EXPECT_EQ(root().tag(), "#root");
  EXPECT_EQ(Element{}.id(), "");

  EXPECT_EQ(c.indexInParent(), 2);
  EXPECT_EQ(a.indexInParent(), 0);
  // A loose or invalid element also gives 0, the same as a first child, so the index alone does
  // not tell whether there is a parent.
  EXPECT_EQ(make(kBoxTag, "loose").indexInParent(), 0);
  EXPECT_EQ(Element{}.indexInParent(), 0);

  EXPECT_EQ(b.nextSibling(), c);
  EXPECT_EQ(b.previousSibling(), a);
  EXPECT_FALSE(c.nextSibling().isValid());
  EXPECT_EQ(a1.parent(), a);
  EXPECT_EQ(a1.root(), root());
  EXPECT_EQ(p.children().front(), a);
  EXPECT_EQ(p.children().back(), c);
  EXPECT_EQ(p.children().at(1), b);
  // An index past the end or below zero gives an invalid element, so a caller can test the result
  // instead of the range.
  EXPECT_FALSE(p.children().at(3).isValid());
  EXPECT_FALSE(p.children().at(-1).isValid());
  EXPECT_EQ(Element{}.children().size(), 0);
  EXPECT_TRUE(Element{}.children().empty());

  EXPECT_TRUE(a1.hasAncestor(p));
  EXPECT_TRUE(a1.hasAncestor(root()));
  // The search starts at the parent, so an element is not its own ancestor.
  EXPECT_FALSE(a.hasAncestor(a));
  EXPECT_FALSE(p.hasAncestor(a1));
  EXPECT_FALSE(a.hasAncestor(b));

  EXPECT_TRUE(a1.document().isValid());
  EXPECT_EQ(a1.document().root(), root());
  EXPECT_FALSE(Element{}.document().isValid());
  EXPECT_EQ(a1.storage(), nullptr);
}

TEST_F(ElementTreeTest, IdIsTheOwnTextPropOrTheDecimalEntity) {
  // The root took entity 0 and its layer "#body" entity 1.
  std::vector<Element> made;
  for (int i = 0; i < 5; ++i) {
    made.push_back(Element::create(&registry(), kBoxTag));
  }
  // Entities 0 and 1 are taken, so the five made here are 2 to 6, and the last one is 6.
  EXPECT_EQ(made[4].entity(), static_cast<GuiEntity>(6));
  EXPECT_EQ(made[4].id(), "6");
  setId(made[3], std::string("named"));
  EXPECT_EQ(made[3].id(), "named");
  // The number 17 is stored but is not text, so the id falls back to the entity, which is 4 for
  // the third element made.
  setId(made[2], 17);
  EXPECT_EQ(made[2].id(), "4") << "a value that is not text";

  // After its index is reused, an entity shows its version in the decimal value.
  registry().destroy(made[4].entity());
  Element reused = Element::create(&registry(), kBoxTag);
  // The version sits above the lower 20 bits. Index 6 in its second use reads 6 + 1048576 =
  // 1048582, so the id differs from the "6" of the destroyed element.
  EXPECT_EQ(reused.id(), std::to_string(6u | (1u << 20)));
}

TEST_F(ElementTreeTest, FindByIdSearchesDepthFirstInPreOrder) {
  // The tree is P(m(m, deep), deep). The repeated ids make the result depend on the search order.
  Element p = make(kBoxTag, "P");
  Element a = addChild(p, kBoxTag, "m");
  addChild(a, kBoxTag, "m");
  Element a2 = addChild(a, kBoxTag, "deep");
  Element b = addChild(p, kBoxTag, "deep");

  EXPECT_EQ(p.children().findById("m", false), a);
  EXPECT_EQ(p.children().findById("m", true), a) << "a match before its own descendants";
  EXPECT_EQ(p.children().findById("deep", false), b) << "direct children only";
  EXPECT_EQ(p.children().findById("deep", true), a2) << "depth-first before the next child";
  EXPECT_FALSE(p.children().findById("P", true).isValid()) << "the target itself is not searched";
  EXPECT_FALSE(a.children().findById("none", true).isValid());
  EXPECT_FALSE(Element::Slot{}.findById("m", true).isValid());
}

TEST_F(ElementTreeTest, InertAndDisplayed) {
  Element p = addChild(root(), kBoxTag, "P");
  Element a = addChild(p, kBoxTag, "a");
  EXPECT_FALSE(a.inert());
  EXPECT_TRUE(a.displayed());

  registry().emplace<Tags::Undisplayed>(p.entity());
  // The tag sits on the parent alone, so both answers for "a" have to come from looking at its
  // ancestors.
  EXPECT_TRUE(a.inert());
  EXPECT_FALSE(a.displayed());
  registry().remove<Tags::Undisplayed>(p.entity());
  registry().emplace<Tags::Disabled>(p.entity());
  EXPECT_TRUE(a.inert());
  EXPECT_TRUE(a.displayed()) << "disabled elements are still shown";
  // Unlike inert, disabled reads the element's own tag and does not ask its ancestors.
  EXPECT_TRUE(p.disabled());
  EXPECT_FALSE(a.disabled());
  registry().remove<Tags::Disabled>(p.entity());

  // A detached subtree: only its top carries the tag.
  p.removeFromParent();
  // The Removed tag is on "P", so "a" too has to find out from above that it is no longer shown.
  EXPECT_TRUE(a.inert());
  EXPECT_FALSE(a.displayed());
  EXPECT_TRUE(p.inert());

  // A stale handle takes no input and is not displayed.
  registry().destroy(a.entity());
  EXPECT_FALSE(a.isValid());
  EXPECT_TRUE(a.inert());
  EXPECT_FALSE(a.displayed());
  EXPECT_TRUE(Element{}.inert());
  EXPECT_FALSE(Element{}.displayed());
}

TEST_F(ElementTreeTest, CreateNeedsARegisteredTagWithASetUp) {
  // Static, so the type object exists until the process ends, whatever the registration keeps of
  // it.
  static ElementType noSetUp;
  registerElementType(noSetUp, "noSetUp", {});
  // Compared again after the failed calls, to show that a refused creation leaves no stray entity
  // behind.
  const std::size_t before = registry().alive();
  EXPECT_FALSE(Element::create(&registry(), static_cast<TagId>(StringId{"unknown"}.value)).isValid());
  EXPECT_FALSE(Element::create(&registry(), noSetUp.id).isValid());
  EXPECT_FALSE(root().children().create(noSetUp.id).isValid());
  EXPECT_FALSE(Element::Slot{}.create(kBoxTag).isValid());
  EXPECT_EQ(registry().alive(), before);

  // A successful creation leaves the element detached, and its slot target is the element itself.
  Element made = Element::create(&registry(), kBoxTag);
  EXPECT_TRUE(registry().any_of<Tags::Removed>(made.entity()));
  EXPECT_EQ(registry().get<ElementState>(made.entity()).slotTarget, made.entity());
  EXPECT_EQ(registry().get<ElementState>(made.entity()).tag, kBoxTag);
}

TEST_F(ElementTreeTest, LoopOverASlotWhoseTargetIsDestroyedYieldsTheInvalidElementAndEnds) {
  Element p = make(kBoxTag, "P");
  for (const char* name : {"a", "b", "c"}) {
    addChild(p, kBoxTag, name);
  }
  std::vector<std::string> seen;
  for (Element child : p.children()) {
    seen.push_back(child.isValid() ? child.id() : "invalid");
    // Destroys the target during the first pass. The second step then finds no list, yields one
    // invalid element and ends the loop, so "b" and "c" are never reached.
    if (seen.size() == 1) {
      registry().destroy(p.entity());
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "invalid"}));

  // A child removed during the loop shows as the invalid element past the end.
  Element q = make(kBoxTag, "Q");
  for (const char* name : {"a", "b"}) {
    addChild(q, kBoxTag, name);
  }
  seen.clear();
  // A range-for evaluates its end once, here for two children. The first pass removes "b", so the
  // second step has no child to show and yields an invalid element, which a loop body must be
  // ready for.
  for (Element child : q.children()) {
    seen.push_back(child.isValid() ? child.id() : "invalid");
    q.children().remove(q.children().back());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "invalid"}));
}

// Lists Yoga's own child order, so it can be compared with the order of the elements.
std::vector<YGNodeRef> childNodes(YGNodeRef node) {
  std::vector<YGNodeRef> nodes;
  for (std::size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
    nodes.push_back(YGNodeGetChild(node, i));
  }
  return nodes;
}

TEST_F(ElementTreeTest, LayoutNodesFollowTheTree) {
  Element row = addChild(root(), kRowTag, "row");
  Element a = addChild(row, kBoxTag, "a");
  Element b = addChild(row, kBoxTag, "b");
  Element c = addChild(row, kBoxTag, "c");
  Element d = make(kBoxTag, "d");
  // Replacing must put the new node at the old one's position and also release the old node, whose
  // owner is checked below.
  row.children().replace(b, d);

  const auto node = [&](const Element& element) { return registry().get<YogaNodeState>(element.entity()).node(); };
  EXPECT_EQ(childNodes(node(row)), (std::vector<YGNodeRef>{node(a), node(d), node(c)}));
  EXPECT_TRUE(registry().get<YogaNodeState>(d.entity()).isFlexChild);
  EXPECT_EQ(YGNodeGetOwner(node(b)), nullptr);

  // Moving a child to the end moves its node as well.
  row.children().append(a);
  EXPECT_EQ(childNodes(node(row)), (std::vector<YGNodeRef>{node(d), node(c), node(a)}));
  row.children().clear();
  EXPECT_EQ(YGNodeGetChildCount(node(row)), 0u);
}

// An element without a layouter lays its children out as flex items, also when they were
// appended before it was attached itself.
TEST_F(ElementTreeTest, AnElementWithoutALayouterIsAFlexContainer) {
  // Children are appended from the inside out: "child" joins "box" while "box" is still detached,
  // and the whole is attached afterwards. The child's flex flag must be right although its parent
  // was not in the tree yet.
  Element box = make(kBoxTag, "box");
  Element child = make(kBoxTag, "child");
  box.children().append(child);
  addChild(root(), kBoxTag, "parent").children().append(box);

  const auto node = [&](const Element& element) { return registry().get<YogaNodeState>(element.entity()).node(); };
  EXPECT_TRUE(registry().get<YogaNodeState>(child.entity()).isFlexChild);
  EXPECT_TRUE(registry().get<YogaNodeState>(box.entity()).isFlexChild);
  EXPECT_EQ(YGNodeGetOwner(node(child)), node(box));
}

TEST_F(ElementTreeTest, AChildOfANonFlexParentIsALayoutRootOfItsOwn) {
  // Layouters that are no flex containers and place no children: the box is a layout root
  // itself, and so is its child.
  const auto nonFlex = [](const Element& element) {
    // Gives an existing element an empty layouter, in place of the flex behaviour that a box
    // without a layouter has.
    ElementPrototype{element, GuiDb::instance().getElementType(kBoxTag)}.setLayouter(ElementPrototype::Layouter{});
  };
  Element outer = addChild(root(), kBoxTag, "outer");
  // Done before "box" is added, because the kind of parent decides at attaching whether the child
  // becomes a flex item.
  nonFlex(outer);
  Element box = addChild(outer, kBoxTag, "box");
  nonFlex(box);
  // Clears the mark left by the set-up, so that finding it again below proves that the append has
  // set it.
  registry().remove<Tags::LayoutInvalidated>(box.entity());
  Element child = make(kBoxTag, "child");
  box.children().append(child);

  const auto& layout = registry().get<YogaNodeState>(child.entity());
  EXPECT_FALSE(layout.isFlexChild);
  EXPECT_EQ(YGNodeGetOwner(layout.node()), nullptr);
  // ASSERT, because the next line dereferences the result.
  ASSERT_NE(YogaNodeState::elementOf(layout.node()), nullptr);
  EXPECT_EQ(*YogaNodeState::elementOf(layout.node()), child);
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(box.entity()));

  // A style change dirties the laid-out node, which marks the element for a new layout.
  YGNodeCalculateLayout(layout.node(), YGUndefined, YGUndefined, YGDirectionLTR);
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(child.entity()));
  // Yoga reports a node as dirtied only when it turns from clean to dirty. The calculation above
  // cleans it first, as otherwise this change would go unreported.
  YGNodeStyleSetWidth(layout.node(), 10);
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(child.entity()));

  // Detached, the node no longer reports to it, and the parent is marked again.
  registry().remove<Tags::LayoutInvalidated>(box.entity());
  // Both marks are cleared, so the checks below show what the removal does to the parent and what
  // the later style change does to the child.
  registry().remove<Tags::LayoutInvalidated>(child.entity());
  box.children().remove(child);
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(box.entity()));
  YGNodeCalculateLayout(layout.node(), YGUndefined, YGUndefined, YGDirectionLTR);
  // The layout was calculated again, and 20 differs from the earlier 10, so the node does turn
  // dirty here. The child staying unmarked therefore shows that its callback is gone.
  YGNodeStyleSetWidth(layout.node(), 20);
  EXPECT_FALSE(registry().any_of<Tags::LayoutInvalidated>(child.entity()));
}

using ElementTreeDeathTest = ElementTreeTest;

// The alias gives the suite a name ending in DeathTest, and GoogleTest runs such suites before the
// others. EXPECT_EXIT runs its block in a child process, so the failing calls do not change the
// tree here. The text matched is the name of the tag: attach requires it, and detach requires that
// it is absent.
TEST_F(ElementTreeDeathTest, AttachAndDetachCheckTheRemovedTag) {
  Element attached = addChild(root(), kBoxTag, "attached");
  Element loose = make(kBoxTag, "loose");
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        detail::ElementImpl::attach(attached, root().entity(), false, 0);
      },
      ::testing::ExitedWithCode(1), "Removed");
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        detail::ElementImpl::detach(loose);
      },
      ::testing::ExitedWithCode(1), "Removed");
}

}  // namespace
}  // namespace fyrne::gui
