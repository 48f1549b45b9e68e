/*
 * Checks which signal listeners a storage calls, in what order and with which ids, when entities
 * and components are created, changed, moved, removed or cleared. A test connects named listeners,
 * performs one storage operation, then compares the shared log with the expected sequence of
 * calls. Reading the log also empties it, so an expectation covers only what happened since the
 * previous read. Where the order between lists is not fixed, the affected part of the log is
 * sorted by listener name before the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using testing::Level;
using testing::MainStorage;
using testing::Marker;
using testing::Named;
using testing::Position;
using testing::reportAssertionsToStderr;
using testing::typeIdOf;

// One delegate call as a listener saw it.
struct Heard {
  std::string list;
  EntityId entity{0};
  TypeId type{0};
  FieldId field{0};
  EntityId oldParent{0};
  EntityId newParent{0};

  friend bool operator==(const Heard&, const Heard&) = default;
  // GoogleTest uses this to print entries when a comparison fails. The casts show the ids as plain
  // numbers.
  friend std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << h.list << "(" << static_cast<unsigned>(h.entity) << ", " << static_cast<unsigned>(h.type) << ", "
              << static_cast<unsigned>(h.field) << ", " << static_cast<unsigned>(h.oldParent) << ", "
              << static_cast<unsigned>(h.newParent) << ")";
  }
};

// A named listener that writes what it hears into a shared log.
struct Listener {
  std::string name;
  // Not owned. It points at the fixture's log, which listeners share, so the entries of different
  // listeners keep their relative order.
  std::vector<Heard>* log;

  // Serves assign and remove signals alike, so only the listener's name tells in the log which of
  // the two was heard.
  void component(EntityId entity, TypeId type) { log->push_back({name, entity, type}); }
  void field(EntityId entity, TypeId type, FieldId fieldId) { log->push_back({name, entity, type, fieldId}); }
  void moved(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent) {
    log->push_back({name, entity, type, FieldId{0}, oldParent, newParent});
  }
  void storageWide() { log->push_back({name}); }
};

// The helpers below share one addressing scheme. With children false a listener hears about the
// entity id itself; with true it hears about the direct children of id, where entity 0 stands for
// the root. TypeId 0 selects the list that hears about any type.
class StorageSignalTest : public testing::StorageKindTest<MainStorage> {
protected:
  // A listener that lives as long as the test; connect it through the sink it returns.
  Listener& listener(const std::string& name) { return m_listeners.emplace_back(Listener{name, &m_log}); }

  void onAssign(const std::string& name, EntityId id, TypeId type, bool children) {
    std::lock_guard guard(storage());
    storage().onAssign(id, type, children).connect<&Listener::component>(listener(name));
  }
  void onRemove(const std::string& name, EntityId id, TypeId type, bool children) {
    std::lock_guard guard(storage());
    storage().onRemove(id, type, children).connect<&Listener::component>(listener(name));
  }
  // FieldId 0 selects the list for the component as a whole; another field id needs a type other
  // than 0, which the death test at the end checks.
  void onUpdate(const std::string& name, EntityId id, TypeId type, FieldId field, bool children) {
    std::lock_guard guard(storage());
    storage().onUpdate(id, type, field, children).connect<&Listener::field>(listener(name));
  }
  void onReparent(const std::string& name, EntityId id, TypeId type, bool children) {
    std::lock_guard guard(storage());
    storage().onReparent(id, type, children).connect<&Listener::moved>(listener(name));
  }

  // Swaps the contents out but leaves the vector object in place, so the log pointers held by
  // connected listeners stay valid.
  std::vector<Heard> takeLog() { return std::exchange(m_log, {}); }

  std::vector<Heard> m_log;
  // Connections refer to the listeners by address. Appending to a deque does not move its
  // elements, whereas a growing vector would leave earlier connections dangling.
  std::deque<Listener> m_listeners;  // stable addresses
};

// A disconnect moves the list's newest listener into the freed place; a reconnect removes the
// listener that way and appends it.
TEST_F(StorageSignalTest, ListenersHearNewestFirstAndLeavingMovesTheNewestIntoThePlace) {
  const EntityId entity = storage().create();
  Listener& a = listener("A");
  Listener& b = listener("B");
  Listener& c = listener("C");
  Listener& d = listener("D");
  // Without a type argument the sink covers any type: both Position and Marker reach it below.
  auto sink = storage().onAssign(entity, false);
  sink.connect<&Listener::component>(a);
  sink.connect<&Listener::component>(b);
  sink.connect<&Listener::component>(c);
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  const TypeId position = typeIdOf<Position>();
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"C", entity, position}, {"B", entity, position}, {"A", entity, position}}));

  // The list is [a, b, c]. Taking a out puts c in its place, giving [c, b], and appending a gives
  // [c, b, a]. Read from the newest end, that is A, B, C.
  sink.connect<&Listener::component>(a);  // once in the list, now the newest
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Marker{})));
  const TypeId marker = typeIdOf<Marker>();
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"A", entity, marker}, {"B", entity, marker}, {"C", entity, marker}}));

  auto removed = storage().onRemove(entity, false);
  for (Listener* each : {&a, &b, &c, &d}) {
    removed.connect<&Listener::component>(*each);
  }
  // [a, b, c, d] becomes [a, d, c], because d fills the place of b. Calls from the newest end are
  // therefore C, D, A.
  removed.disconnect<&Listener::component>(b);
  ASSERT_TRUE(storage().remove(entity, marker));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"C", entity, marker}, {"D", entity, marker}, {"A", entity, marker}}));
}

TEST_F(StorageSignalTest, AssignPublishesAnyTypeListsBeforeTypedOnes) {
  const EntityId parent = storage().create();
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().setParent(entity, parent));
  const TypeId position = typeIdOf<Position>();
  onAssign("(p,T)", parent, position, true);
  onAssign("(p,0)", parent, TypeId{0}, true);
  onAssign("(e,T)", entity, position, false);
  onAssign("(e,0)", entity, TypeId{0}, false);
  // Listens for Marker on the same entity, so it must stay out of every log below, where only
  // Position is assigned.
  onAssign("(e,other)", entity, typeIdOf<Marker>(), false);

  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"(e,0)", entity, position},
                                           {"(e,T)", entity, position},
                                           {"(p,0)", entity, position},
                                           {"(p,T)", entity, position}}));

  // The other forms that add a component publish the same way; a replacement does not.
  ASSERT_TRUE(storage().remove(entity, position));
  takeLog();
  ASSERT_TRUE(storage().assignOrUpdate(entity, ComponentData<>(Position{})));
  EXPECT_EQ(takeLog().size(), 4u);
  // Succeeds by overwriting the stored Position. Success therefore does not imply that an assign
  // signal was published.
  ASSERT_TRUE(storage().assignOrUpdate(entity, ComponentData<>(Position{1, 1})));
  EXPECT_TRUE(takeLog().empty());
  ASSERT_TRUE(storage().remove(entity, position));
  // The first call adds the component and the second finds it. Four entries in total, one per
  // matching listener, show that only the first published.
  ASSERT_TRUE(storage().getOrAssign(entity, position));
  ASSERT_TRUE(storage().getOrAssign(entity, position));
  EXPECT_EQ(takeLog().size(), 4u);
  // A refused assignment publishes nothing.
  EXPECT_FALSE(storage().assign(entity, ComponentData<>(Position{})));
  EXPECT_TRUE(takeLog().empty());
}

TEST_F(StorageSignalTest, RemovePublishesTypedListsFirstWhileTheComponentIsStored) {
  const EntityId parent = storage().create();
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().setParent(entity, parent));
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  const TypeId position = typeIdOf<Position>();
  onRemove("(e,0)", entity, TypeId{0}, false);
  onRemove("(e,T)", entity, position, false);
  onRemove("(p,0)", parent, TypeId{0}, true);
  onRemove("(p,T)", parent, position, true);

  // Looks the component up from inside the remove signal, which shows that listeners can still
  // read the value that is about to go.
  struct StillThere {
    Storage* storage;
    EntityId entity;
    int seen = 0;
    void check(EntityId, TypeId type) {
      if (storage->get(entity, type)) {
        ++seen;
      }
    }
  } stillThere{&storage(), entity};
  {
    std::lock_guard guard(storage());
    storage().onRemove(entity, position, false).connect<&StillThere::check>(stillThere);
  }

  ASSERT_TRUE(storage().remove(entity, position));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"(e,T)", entity, position},
                                           {"(p,T)", entity, position},
                                           {"(e,0)", entity, position},
                                           {"(p,0)", entity, position}}));
  // Read before the second removal further down, which calls this listener again.
  EXPECT_EQ(stillThere.seen, 1);
  EXPECT_FALSE(storage().has(entity, position));
  EXPECT_FALSE(storage().remove(entity, position));
  EXPECT_TRUE(takeLog().empty());

  // removeFromChildren publishes once per child that loses the component.
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  EXPECT_EQ(storage().removeFromChildren(parent, position), 1u);
  EXPECT_EQ(takeLog().size(), 4u);
}

TEST_F(StorageSignalTest, UpdatesReachWholeComponentAndFieldListeners) {
  const EntityId parent = storage().create();
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().setParent(entity, parent));
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  const TypeId position = typeIdOf<Position>();
  const FieldInfo& x = typeInfo<Position>().getField("x");
  const FieldInfo& y = typeInfo<Position>().getField("y");
  // Five listeners are connected in all, so one whole-component update gives five entries and two
  // updates would give ten.
  onUpdate("(e,0)", entity, TypeId{0}, FieldId{0}, false);
  onUpdate("(e,T)", entity, position, FieldId{0}, false);
  onUpdate("(e,T,x)", entity, position, x.id, false);
  onUpdate("(p,0)", parent, TypeId{0}, FieldId{0}, true);
  onUpdate("(p,T,y)", parent, position, y.id, true);

  // A whole-component update reaches every field list, each with its own field.
  ASSERT_TRUE(storage().update(entity, position));
  std::vector<Heard> heard = takeLog();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[0], (Heard{"(e,0)", entity, position, FieldId{0}}));
  // Entries 1 and 2 come from the entity's own lists for this type. Their order among themselves
  // is not fixed, so they are sorted, while their place between the any-type lists of entity and
  // parent is still checked.
  std::vector<Heard> entityFields(heard.begin() + 1, heard.begin() + 3);
  std::sort(entityFields.begin(), entityFields.end(), [](const Heard& a, const Heard& b) { return a.list < b.list; });
  EXPECT_EQ(entityFields, (std::vector<Heard>{{"(e,T)", entity, position, FieldId{0}}, {"(e,T,x)", entity, position, x.id}}));
  EXPECT_EQ(heard[3], (Heard{"(p,0)", entity, position, FieldId{0}}));
  EXPECT_EQ(heard[4], (Heard{"(p,T,y)", entity, position, y.id}));

  // A field write reaches the field-0 lists and then the field's own list, each with the field.
  ASSERT_TRUE(storage().setField(entity, x, Any(3)));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"(e,0)", entity, position, x.id},
                                           {"(e,T)", entity, position, x.id},
                                           {"(e,T,x)", entity, position, x.id},
                                           {"(p,0)", entity, position, x.id}}));
  ASSERT_TRUE(storage().update(entity, position, y.id));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"(e,0)", entity, position, y.id},
                                           {"(e,T)", entity, position, y.id},
                                           {"(p,0)", entity, position, y.id},
                                           {"(p,T,y)", entity, position, y.id}}));

  // Nothing is published for what did not happen.
  EXPECT_FALSE(storage().setField(entity, x, Any(3LL)));
  // The entity has no Marker, so update and patch both fail.
  EXPECT_FALSE(storage().update(entity, typeIdOf<Marker>()));
  EXPECT_FALSE(storage().patch<Marker>(entity, [](Marker&) {}));
  EXPECT_TRUE(takeLog().empty());

  // patch publishes one whole-component update.
  ASSERT_TRUE(storage().patch<Position>(entity, [](Position& p) { p.y = 1; }));
  EXPECT_EQ(takeLog().size(), 5u);
  // A replacement through assignOrUpdate is a whole-component update too.
  ASSERT_TRUE(storage().assignOrUpdate(entity, ComponentData<>(Position{})));
  EXPECT_EQ(takeLog().size(), 5u);
}

TEST_F(StorageSignalTest, SettingAnIndexFieldToItsCurrentKeyPublishesNothing) {
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Named{"same", 0})));
  onUpdate("(e,0)", entity, TypeId{0}, FieldId{0}, false);
  const FieldInfo& name = typeInfo<Named>().getField("name");
  // Returns true although the key is unchanged, so a caller cannot take success as a sign that
  // listeners ran.
  ASSERT_TRUE(storage().setField(entity, name, Any(std::string("same"))));
  EXPECT_TRUE(takeLog().empty());
  ASSERT_TRUE(storage().setField(entity, name, Any(std::string("other"))));
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"(e,0)", entity, typeIdOf<Named>(), name.id}}));
}

TEST_F(StorageSignalTest, ReparentingPublishesDepartureArrivalAndMoves) {
  const EntityId oldParent = storage().create();
  const EntityId newParent = storage().create();
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().setParent(entity, oldParent));
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Marker{})));
  // The test does not assume which type has the smaller id, but it does expect the moves in
  // ascending type id.
  const TypeId low = std::min(typeIdOf<Position>(), typeIdOf<Marker>());
  const TypeId high = std::max(typeIdOf<Position>(), typeIdOf<Marker>());

  onRemove("removed (e,0)", entity, TypeId{0}, false);
  onRemove("removed (o,0)", oldParent, TypeId{0}, true);
  onRemove("removed (n,0)", newParent, TypeId{0}, true);
  onAssign("assigned (e,0)", entity, TypeId{0}, false);
  onAssign("assigned (n,0)", newParent, TypeId{0}, true);
  onAssign("assigned (o,0)", oldParent, TypeId{0}, true);
  // The three rounds reuse the listener names. The type in each entry tells them apart.
  for (TypeId type : {TypeId{0}, low, high}) {
    onReparent("moved (e,T)", entity, type, false);
    onReparent("moved (o,T)", oldParent, type, true);
    onReparent("moved (n,T)", newParent, type, true);
  }

  ASSERT_TRUE(storage().setParent(entity, oldParent));  // the current parent: nothing happens
  EXPECT_TRUE(takeLog().empty());

  ASSERT_TRUE(storage().setParent(entity, newParent));
  // A move is published as a removal and an assignment of the entity itself, hence type 0. The old
  // parent's list hears only the departure and the new parent's only the arrival. The components
  // stay on the entity, so no remove or assign entry carries their types.
  std::vector<Heard> expected = {{"removed (e,0)", entity}, {"removed (o,0)", entity},
                                 {"assigned (e,0)", entity}, {"assigned (n,0)", entity}};
  // Type 0 stands for the entity itself and comes before its components. For each type the
  // entity's list is called first, then the old parent's, then the new parent's: nine entries,
  // thirteen with the four above.
  for (TypeId type : {TypeId{0}, low, high}) {
    for (const char* list : {"moved (e,T)", "moved (o,T)", "moved (n,T)"}) {
      expected.push_back({list, entity, type, FieldId{0}, oldParent, newParent});
    }
  }
  EXPECT_EQ(takeLog(), expected);

  // createWithId moves the same way when asked to publish, and silently otherwise.
  storage().createWithId(entity, oldParent, false);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(storage().getParent(entity), oldParent);
  storage().createWithId(entity, newParent, true);
  EXPECT_EQ(takeLog().size(), expected.size());
}

TEST_F(StorageSignalTest, DestroyingPublishesChildrenFirstInChildSetOrder) {
  const EntityId parent = storage().create();
  std::vector<EntityId> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(storage().create());
    ASSERT_TRUE(storage().setParent(children.back(), parent));
  }
  const EntityId c1 = children[0];
  const EntityId c2 = children[1];
  const EntityId c3 = children[2];
  ASSERT_TRUE(storage().assign(c1, ComponentData<>(Position{})));
  ASSERT_TRUE(storage().assign(c1, ComponentData<>(Marker{})));
  onRemove("child", parent, TypeId{0}, true);
  // Hears only the parent's own destruction. The children are not directly under the root, so
  // their removals do not reach this list.
  onRemove("root", EntityId{0}, TypeId{0}, true);
  const TypeId low = std::min(typeIdOf<Position>(), typeIdOf<Marker>());
  const TypeId high = std::max(typeIdOf<Position>(), typeIdOf<Marker>());

  // Counts the parent and its three children.
  EXPECT_EQ(storage().destroy(parent), 4u);
  // A child loses its components in ascending type id, then goes itself as type 0. c3 comes before
  // c2, which fits a child set where the last member fills the place that c1 leaves.
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"child", c1, low},
                                           {"child", c1, high},
                                           {"child", c1, TypeId{0}},
                                           {"child", c3, TypeId{0}},
                                           {"child", c2, TypeId{0}},
                                           {"root", parent, TypeId{0}}}));
  EXPECT_TRUE(storage().empty());
}

TEST_F(StorageSignalTest, CreatePublishesTheNewEntityUnderTheRoot) {
  onAssign("root", EntityId{0}, TypeId{0}, true);
  const EntityId entity = storage().create();
  // Published, but entity 50 is a child of the new entity, so the root list does not hear it.
  // Entity 60 is under the root but is created silently. That leaves one entry.
  storage().createWithId(EntityId{50}, entity, true);
  storage().createWithId(EntityId{60}, EntityId{0}, false);
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"root", entity, TypeId{0}}}));
  onAssign("parent", entity, TypeId{0}, true);
  storage().createWithId(EntityId{70}, entity, true);
  EXPECT_EQ(takeLog(), (std::vector<Heard>{{"parent", EntityId{70}, TypeId{0}}}));
}

TEST_F(StorageSignalTest, ClearCallsEveryEntityKeyedRemoveListWithItsOwnKey) {
  const EntityId entity = storage().create();
  const TypeId position = typeIdOf<Position>();
  Listener& cleared = listener("cleared");
  {
    // The guard ends with this block, before the helpers below lock the storage again.
    std::lock_guard guard(storage());
    storage().onClear().connect<&Listener::storageWide>(cleared);
  }
  onRemove("(e,T)", entity, position, false);        // e has no Position at all
  onRemove("(ghost,0)", EntityId{77}, TypeId{0}, false);  // never an entity
  // Destroying the entity would call this list, since it sits under the root. Clearing does not:
  // lists keyed by a parent stay silent.
  onRemove("by parent", EntityId{0}, TypeId{0}, true);

  storage().clear();
  std::vector<Heard> heard = takeLog();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], Heard{"cleared"});
  // The clear signal comes first. The order of the entity-keyed lists after it is not fixed.
  std::sort(heard.begin() + 1, heard.end(), [](const Heard& a, const Heard& b) { return a.list < b.list; });
  // The ids come from the list's key and not from stored data, so a listener may be told of a
  // component or an entity that never existed.
  EXPECT_EQ(heard[1], (Heard{"(e,T)", entity, position}));
  EXPECT_EQ(heard[2], (Heard{"(ghost,0)", EntityId{77}, TypeId{0}}));
  EXPECT_TRUE(storage().empty());
}

TEST_F(StorageSignalTest, AListenerMayDisconnectItselfWhileBeingCalled) {
  const EntityId entity = storage().create();
  struct Quitter {
    MainStorage* storage;
    int calls = 0;
    void once(EntityId entity, TypeId) {
      ++calls;
      // Changes the list while it is being walked. The list is [before, quitter, after] and the
      // walk starts at the end, so after has been called when it moves into the freed place. The
      // walk goes on to before, and no listener is skipped or called twice.
      storage->onAssign(entity, false).disconnect<&Quitter::once>(*this);
    }
  } quitter{&storage()};
  Listener& before = listener("before");
  Listener& after = listener("after");
  {
    std::lock_guard guard(storage());
    auto sink = storage().onAssign(entity, false);
    sink.connect<&Listener::component>(before);
    sink.connect<&Quitter::once>(quitter);
    sink.connect<&Listener::component>(after);
  }
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Marker{})));
  EXPECT_EQ(quitter.calls, 1);
  // Two remaining listeners, each called once for each of the two assignments.
  EXPECT_EQ(takeLog().size(), 4u);
}

TEST_F(StorageSignalTest, TheDestroyedSignalComesFirstAndFlushIsStorageWide) {
  // A storage of its own, so that the test can destroy it while the witness is still alive to be
  // called and inspected.
  auto doomed = std::make_unique<MainStorage>(&m_counter);
  const EntityId entity = doomed->create();
  struct Witness {
    Storage* storage;
    EntityId entity;
    bool sawEntity = false;
    int flushes = 0;
    // Queries the storage from within its destruction. The signal has to be published before the
    // entities are released for this to find the entity.
    void destroyed() { sawEntity = storage->contains(entity) && storage->size() == 1; }
    void flushed() { ++flushes; }
  } witness{doomed.get(), entity};
  doomed->onStorageDestroyed().connect<&Witness::destroyed>(witness);
  doomed->onFlush().connect<&Witness::flushed>(witness);

  doomed->flushSignals();
  EXPECT_EQ(witness.flushes, 1);
  doomed.reset();
  EXPECT_TRUE(witness.sawEntity);
}

// GoogleTest runs suites whose names end in DeathTest before the others.
class StorageSignalDeathTest : public StorageSignalTest {};

TEST_F(StorageSignalDeathTest, AFieldCanOnlyBeWatchedOnANamedType) {
  // The statement runs in a child process, so the redirection of assertions to stderr has to be
  // part of it. The pattern is matched against that process's stderr, with the special characters
  // of the condition escaped.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)storage().onUpdate(EntityId{1}, TypeId{0}, FieldId{5}, false);
      },
      ::testing::ExitedWithCode(1), "typeId != TypeId\\{\\} \\|\\| fieldId == FieldId\\{\\}");
}

}  // namespace
}  // namespace fyrne
