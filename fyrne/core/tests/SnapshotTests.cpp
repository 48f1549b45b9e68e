/*
 * Saves trees of entities with components as JSON, MessagePack and CBOR, loads them back and
 * compares storages, bytes and error texts. The fixture holds a schema with a root and an item
 * archetype, and helpers that put a component into a storage, read one back and turn a result into
 * its message. Several tests load the same content twice, from a JSON document and straight from
 * MessagePack bytes, and demand one outcome from both. Ids in a storage loaded from the plain form
 * count up from 1, which is why those tests can look entities up by fixed numbers.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/PackedDocument.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/detail/SnapshotReadSplit.h"
#include "support/SerializationFixture.h"

namespace fyrne {
namespace {

using Json = nlohmann::json;
using detail::JsonSnapshotSchema;
using detail::ScratchStorage;
using testing::Bounded;
using testing::Empty;
using testing::Everything;
using testing::HiddenCache;
using testing::NamedRecord;
using testing::Settings;

// googletest builds a new fixture for each test, so a test may change m_schema without touching
// the others. Inside namespace fyrne the name testing means fyrne::testing; googletest's own
// namespace has to be written ::testing.
class SnapshotTest : public testing::SerializationTest {
protected:
  void SetUp() override {
    testing::SerializationTest::SetUp();
    // Root entities carry the data record (and may carry a cache); their children, listed under
    // "items", are named and may carry settings.
    JsonSnapshotSchema::EntitySchema& item = m_schema.addArchetype("item");
    // An entity without a required component is left out on loading, while an allowed one may be
    // absent. The second argument is the member name in the plain form.
    item.requireComponent(typeInfo<NamedRecord>().id, "named").allowComponent(typeInfo<Settings>().id, "settings");
    JsonSnapshotSchema::EntitySchema& root = m_schema.addArchetype("root");
    // The cache is declared without a key and is then read under "HiddenCache", which the case
    // "plain component that reads as nothing" in ErrorTexts depends on.
    root.requireComponent(typeInfo<Everything>().id, "data").allowComponent(typeInfo<HiddenCache>().id);
    // The link is a name that is looked up during saving or loading, not when it is assigned, so a
    // name that was never added shows up only then, as "Archetype not found in schema".
    root.childArchetype = "item";
    root.childrenKey = "items";
    m_schema.setRootArchetype(root);
  }

  static Serializer plain() { return Serializer{}; }
  // Returned by value, so a test can adjust its own copy, as the annotated test does when it
  // switches hidden fields on.
  static Serializer annotated() {
    Serializer serializer;
    serializer.mode = Serializer::kAnnotated;
    return serializer;
  }

  // Plain, missing fields keeping their defaults.
  static Serializer tolerant() {
    // Lets hand-written documents stay short: {"data":{}} reads as a whole record, and the error
    // under test comes from another member and not from absent fields.
    Serializer serializer;
    serializer.missingFields = Serializer::kIgnore;
    return serializer;
  }

  // The text must be valid JSON, as Json::parse throws on anything else. Malformed input is
  // therefore tested through bytes and not through this helper.
  static std::unique_ptr<Json> document(std::string_view text) { return std::make_unique<Json>(Json::parse(text)); }

  // The component type is deduced from the argument, so callers pass NamedRecord{"b"} and not a
  // bare string. A failed ASSERT_TRUE leaves just this helper, and the calling test runs on with
  // the component absent.
  template <typename T>
  static void put(Storage& storage, EntityId entity, T value) {
    ASSERT_TRUE(storage.assign(entity, ComponentData<>(Any(std::move(value)))));
  }

  // Gives a copy of the component, or nullopt both when the storage has none of that type for the
  // entity and when the stored value is of another type. Comparing the result with a plain value
  // thus fails cleanly for an absent component.
  template <typename T>
  static std::optional<T> component(const Storage& storage, EntityId entity) {
    Result<ComponentData<>> data = storage.get(entity, typeInfo<T>().id);
    if (!data) {
      return std::nullopt;
    }
    const T* value = data->data()->template tryGet<T>();
    return value != nullptr ? std::optional<T>(*value) : std::nullopt;
  }

  // A success becomes the text "<success>", so that a case which was expected to fail and did not
  // shows up as an ordinary mismatch, without error() being called on a result that has none.
  template <typename T>
  static std::string message(const Result<T>& result) {
    return result ? std::string("<success>") : std::string(result.error().message());
  }

  // Root 1 (data, cache, an undeclared Empty) with children 2 "b" (with settings), 3 "c", 4
  // (settings but no name); root 5 with no data. Ids 1 to 5 in that order.
  void fillTree(ScratchStorage& storage) {
    // The ids are 1 to 5 only if nothing was created in this storage before, so call this first.
    const EntityId root = storage.create();
    put(storage, root, naturalRecord());
    put(storage, root, HiddenCache{3});
    put(storage, root, Empty{});
    for (const char* name : {"b", "c", ""}) {
      const EntityId child = storage.create();
      ASSERT_TRUE(storage.setParent(child, root));
      if (*name != '\0') {
        put(storage, child, NamedRecord{name});
      }
      // Compared as std::string, because != between two char pointers would compare addresses and
      // not the text.
      if (std::string(name) != "c") {
        put(storage, child, Settings{7, 8, "", Any()});
      }
    }
    put(storage, storage.create(), NamedRecord{"no data"});
  }

  JsonSnapshotSchema m_schema;
};

using SnapshotTests = SnapshotTest;
using SnapshotDeathTest = SnapshotTest;

TEST_F(SnapshotTests, EmptyStorage) {
  ScratchStorage storage;
  // Entity 0 as the starting point stands for the whole storage. nlohmann::json keeps object keys
  // sorted, hence "entities" before "fyrne" in the annotated text.
  EXPECT_EQ(*Serializer::dumpJson(*plain().saveSnapshot(storage, EntityId{0}, m_schema), false), "[]");
  EXPECT_EQ(*Serializer::dumpJson(*annotated().saveSnapshot(storage, EntityId{0}, m_schema), false),
            R"({"entities":[],"fyrne":"0.2.5"})");
  Result<std::unique_ptr<ScratchStorage>> loaded = plain().loadSnapshot(document("[]"), m_schema);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE((*loaded)->empty());
}

// The plain form with a schema: only declared components under their keys, children under the
// archetype's key, entities that do not fit left out; loading gives new ids in reading order.
TEST_F(SnapshotTests, PlainSnapshotKeepsWhatTheSchemaDeclares) {
  ScratchStorage storage;
  fillTree(storage);

  Result<std::unique_ptr<Json>> saved = plain().saveSnapshot(storage, EntityId{0}, m_schema);
  ASSERT_TRUE(saved) << saved.error().message();
  const Json& list = **saved;
  ASSERT_EQ(list.size(), 1U) << list.dump() << "\nthe root without data is written but has no declared component";
  // The keys come out sorted, so the vector can be compared in a fixed order whatever order the
  // components were put in.
  std::vector<std::string> keys;
  for (const auto& [key, value] : list[0].items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"data", "items"})) << "no cache (not serialized), no undeclared Empty";
  // Saving keeps the nameless child and loading drops it: three items are written here, and the
  // loaded storage below has three entities, the root and two children.
  EXPECT_EQ(list[0]["items"].size(), 3U);
  // Settings has four members, but only count and limit leave keys in the document. The comparison
  // of the loaded Settings further down shows that the other two still come back as they were.
  EXPECT_EQ(list[0]["items"][0], Json::parse(R"({"named":{"name":"b"},"settings":{"count":7,"limit":8}})"));

  // Carried as the app data files are: MessagePack.
  auto bytes = Serializer::encodeBinary(*saved, BinaryFormat::kMessagePack);
  ASSERT_TRUE(bytes);
  Result<std::unique_ptr<ScratchStorage>> loaded =
      plain().loadSnapshot(*Serializer::decodeBinary(*bytes, BinaryFormat::kMessagePack), m_schema);
  ASSERT_TRUE(loaded) << loaded.error().message();
  const ScratchStorage& copy = **loaded;
  EXPECT_EQ(copy.size(), 3U) << "the child without a name lacks a required component";
  const EntityId root{1};
  EXPECT_EQ(component<Everything>(copy, root), naturalRecord());
  EXPECT_FALSE(copy.has(root, typeInfo<HiddenCache>().id));
  EXPECT_EQ(copy.getParent(EntityId{2}), root);
  EXPECT_EQ(copy.getParent(EntityId{3}), root);
  EXPECT_EQ(component<NamedRecord>(copy, EntityId{2}), NamedRecord{"b"});
  EXPECT_EQ(component<Settings>(copy, EntityId{2}), (Settings{7, 8, "", Any()}));
  EXPECT_EQ(component<NamedRecord>(copy, EntityId{3}), NamedRecord{"c"});
}

// The annotated form keeps ids and parents, every component of every entity (allow-all), and
// values declared as Any with their types; a subtree saves as "entity" with its parent link.
TEST_F(SnapshotTests, AnnotatedSnapshotKeepsIdsTreeAndTypes) {
  ScratchStorage storage;
  const EntityId gone = storage.create();
  const EntityId root = storage.create();
  const EntityId child = storage.create();
  const EntityId grandchild = storage.create();
  // Destroyed after the others exist, so its id cannot have gone to one of them. The remaining ids
  // then start at 2, and a load that renumbered entities from 1 would be noticed. Six entities
  // were created and one destroyed, which gives the size of 5 expected below.
  storage.destroy(gone);
  ASSERT_TRUE(storage.setParent(child, root));
  ASSERT_TRUE(storage.setParent(grandchild, child));
  put(storage, root, richRecord());
  put(storage, root, Empty{});
  put(storage, child, NamedRecord{"n"});
  put(storage, grandchild, Settings{1, std::nullopt, "", Any(2.5F)});
  put(storage, grandchild, HiddenCache{4});
  const EntityId bare = storage.create();
  const EntityId underBare = storage.create();
  ASSERT_TRUE(storage.setParent(underBare, bare));
  put(storage, underBare, NamedRecord{"under an entity without components"});

  Result<std::string> text = Serializer::storageToText(storage);
  ASSERT_TRUE(text) << text.error().message();
  // Position 0 is the opening brace, so the line break, the single space and the key must follow
  // at position 1.
  EXPECT_EQ(text->find("\n \"entities\": ["), 1U) << "indented by one space";
  Result<std::unique_ptr<ScratchStorage>> loaded = Serializer::storageFromText(*text);
  ASSERT_TRUE(loaded) << loaded.error().message();
  const ScratchStorage& copy = **loaded;
  EXPECT_EQ(copy.size(), 5U);
  EXPECT_FALSE(copy.contains(gone));
  EXPECT_TRUE(copy.contains(bare)) << "an entity without components is kept with its children";
  EXPECT_EQ(copy.getParent(underBare), bare);
  EXPECT_EQ(copy.getParent(child), root);
  EXPECT_EQ(copy.getParent(grandchild), child);
  EXPECT_EQ(component<Everything>(copy, root), richRecord());
  EXPECT_TRUE(component<Empty>(copy, root));
  EXPECT_EQ(component<Settings>(copy, grandchild), (Settings{1, std::nullopt, "", Any(2.5F)}));
  EXPECT_FALSE(copy.has(grandchild, typeInfo<HiddenCache>().id)) << "not serialized";

  // The default drops HiddenCache, as the check just above shows; with hidden fields included its
  // value of 4 must survive the round trip.
  Serializer withHidden = annotated();
  withHidden.hiddenFields = Serializer::kInclude;
  Result<std::unique_ptr<Json>> subtree = withHidden.saveSnapshot(storage, child, Serializer::universalSchema());
  ASSERT_TRUE(subtree);
  // A save that starts at one entity writes it under "entity" instead of the "entities" array, and
  // "a" holds the parent's id.
  EXPECT_EQ((**subtree)["entity"]["a"], static_cast<std::uint32_t>(root)) << "the saved subtree keeps its parent link";
  Result<std::unique_ptr<ScratchStorage>> part = withHidden.loadSnapshot(*subtree, Serializer::universalSchema());
  ASSERT_TRUE(part) << part.error().message();
  EXPECT_EQ((*part)->size(), 2U);
  // The parent itself is not among the two loaded entities, yet its id is still reported as the
  // link.
  EXPECT_EQ((*part)->getParent(child), root);
  EXPECT_EQ(component<HiddenCache>(**part, grandchild)->hits, 4);
  // The grandchild has the highest id in the document. Were the counter left below it, create()
  // could later hand out an id that is already taken.
  EXPECT_GT(static_cast<std::uint32_t>((*part)->create()), static_cast<std::uint32_t>(grandchild))
      << "the id counter rises past the stored ids";
}

TEST_F(SnapshotTests, ErrorTexts) {
  JsonSnapshotSchema noRoot;
  JsonSnapshotSchema brokenChild;
  brokenChild.setRootArchetype(brokenChild.addArchetype("root").requireComponent(typeInfo<NamedRecord>().id));
  // Set after the archetype became the root, which leaves a schema that has a root but names a
  // child archetype nobody added.
  brokenChild.rootArchetype->childArchetype = "missing";
  ScratchStorage storage;
  const EntityId parent = storage.create();
  put(storage, parent, NamedRecord{"p"});
  ASSERT_TRUE(storage.setParent(storage.create(), parent));

  // The type id is known only at run time, so it is spliced into the JSON texts. In the annotated
  // form a component carries its type id in "t", a second number in "v", and its fields beside
  // them, as in {"t":<id>,"v":0,"name":"x"}.
  const std::string named = std::to_string(idOf(typeInfo<NamedRecord>()));
  // Each case holds a function rather than a finished message, so its save or load runs inside the
  // loop under the trace with its name. The lambdas capture by reference and must not outlive the
  // test's locals.
  struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
  };
  const Case cases[] = {
      {"saving without root archetype", [&] { return message(plain().saveSnapshot(storage, EntityId{0}, noRoot)); },
       "Schema does not declare a root entity archetype"},
      {"loading without root archetype", [&] { return message(plain().loadSnapshot(document("[]"), noRoot)); },
       "Schema does not declare a root entity archetype"},
      {"saving children of an undeclared archetype",
       [&] { return message(plain().saveSnapshot(storage, EntityId{0}, brokenChild)); },
       "Archetype not found in schema"},
      {"loading children of an undeclared archetype",
       [&] { return message(plain().loadSnapshot(document(R"([{"Named":{"name":"x"}}])"), brokenChild)); },
       "Archetype not found in schema"},
      {"annotated without header",
       [&] { return message(annotated().loadSnapshot(document(R"({"entities":[]})"), m_schema)); },
       "Snapshot container mismatch"},
      {"plain of another kind", [&] { return message(plain().loadSnapshot(document("5"), m_schema)); },
       "Invalid data, expected array or ob"},
      {"plain entity that is no object", [&] { return message(plain().loadSnapshot(document("[5]"), m_schema)); },
       "Invalid data, expected object"},
      {"children that are no array",
       [&] { return message(tolerant().loadSnapshot(document(R"({"data":{},"items":{}})"), m_schema)); },
       "Invalid data, expected array"},
      {"plain with an allow-all archetype",
       [&] { return message(plain().loadSnapshot(document("[{}]"), Serializer::universalSchema())); },
       "Unserializing unannotated entities is not possible with a allow-all Archetype at this time"},
      {"entity without id",
       [&] { return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[{"a":0,"c":[]}]})")); },
       "Invalid entity object"},
      {"entity without components",
       [&] { return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[{"e":1,"a":0}]})")); },
       "Invalid entity object, missing component array"},
      {"component without identity",
       [&] {
         // This component has "t" but no "v", and that alone makes it invalid; the type id itself
         // is a registered one.
         return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[{"e":1,"a":0,"c":[{"t":)" + named +
                                                    "}]}]}"));
       },
       "Invalid struct object"},
      {"component of type 0",
       [&] { return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[{"e":1,"a":0,"c":[{"t":0,"v":0}]}]})")); },
       "Unknown type"},
      {"component of an unregistered type",
       [&] { return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[{"e":1,"a":0,"c":[{"t":77,"v":0}]}]})")); },
       "Unknown type"},
      {"entity twice",
       [&] {
         // The annotated form keeps ids, so the second copy asks for id 1 again and is refused
         // instead of replacing the first.
         const std::string entity = R"({"e":1,"a":0,"c":[{"t":)" + named + R"(,"v":0,"name":"x"}]})";
         return message(Serializer::storageFromText(R"({"fyrne":"0.2.5","entities":[)" + entity + "," + entity + "]}"));
       },
       "Entity already exists in target storage"},
      {"plain component that reads as nothing",
       [&] { return message(tolerant().loadSnapshot(document(R"({"data":{},"HiddenCache":{}})"), m_schema)); },
       "Failed to import component"},
      {"component member of the wrong kind",
       [&] { return message(tolerant().loadSnapshot(document(R"({"data":{"flag":1}})"), m_schema)); },
       "type must be boolean, but is number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string actual = c.run();
    // Texts thrown by nlohmann::json start with a bracketed exception name and number, so for
    // those it is enough that the expected part occurs somewhere. The serializer's own texts must
    // match exactly.
    if (actual.find("[json.exception") != std::string::npos) {
      EXPECT_NE(actual.find(c.expected), std::string::npos) << actual;
    } else {
      EXPECT_EQ(actual, c.expected);
    }
  }
}

// Documents that would put the storage into a state it cannot live with (id 0, an id after
// which the counter wraps to 0, a parent cycle, two siblings with one index key) are refused
// with an error; nothing of them is kept.
TEST_F(SnapshotTests, DamagedSnapshotsAreRefused) {
  const std::string named = std::to_string(idOf(typeInfo<NamedRecord>()));
  // Builds one annotated entity. Ids are passed as text so that values an EntityId cannot hold,
  // such as -1, can be written. The name is made from the id, which keeps siblings apart:
  // entity("2", "1") gives {"e":2,"a":1,"c":[{"t":<id>,"v":0,"name":"n2"}]}. Children, if given,
  // are nested under "entities".
  auto entity = [&](std::string id, std::string parent, std::string children = "") {
    std::string text = R"({"e":)" + id + R"(,"a":)" + parent + R"(,"c":[{"t":)" + named + R"(,"v":0,"name":"n)" + id +
                       R"("}])";
    if (!children.empty()) {
      text += R"(,"entities":[)" + children + "]";
    }
    return text + "}";
  };
  auto snapshot = [](const std::string& entities) { return R"({"fyrne":"0.2.5","entities":[)" + entities + "]}"; };
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  };
  // The range must be checked before an id is narrowed to 32 bits: 4294967297 is 2^32 + 1 and
  // would turn into the valid id 1, and -1 into 0xFFFFFFFF. An entity whose parent is in the same
  // document must be nested below it, so entity 2 standing beside its parent 1 is refused even
  // without a cycle. The sibling case spells out its children because entity() never gives two ids
  // the same name.
  const Case cases[] = {
      {"id 0", snapshot(entity("0", "0")), "Invalid entity object"},
      {"id 0xFFFFFFFF", snapshot(entity("4294967295", "0")), "Invalid entity object"},
      {"id beyond 32 bits", snapshot(entity("4294967297", "0")), "Invalid entity object"},
      {"negative id", snapshot(entity("-1", "0")), "Invalid entity object"},
      {"parent 0xFFFFFFFF", snapshot(entity("1", "4294967295")), "Invalid entity object"},
      {"own parent", snapshot(entity("1", "1")), "Invalid entity object"},
      {"nested under another parent than it names", snapshot(entity("1", "0", entity("2", "3"))),
       "Invalid entity object"},
      {"cycle through a nested child", snapshot(entity("1", "2", entity("2", "1"))), "Invalid entity object"},
      {"cycle between top-level entities", snapshot(entity("1", "2") + "," + entity("2", "1")),
       "Invalid entity object"},
      {"top-level entity below an earlier one", snapshot(entity("1", "0") + "," + entity("2", "1")),
       "Invalid entity object"},
      {"siblings with one index key",
       snapshot(entity("1", "0", R"({"e":2,"a":1,"c":[{"t":)" + named + R"(,"v":0,"name":"same"}]},)" +
                                     R"({"e":3,"a":1,"c":[{"t":)" + named + R"(,"v":0,"name":"same"}]})")),
       "Failed to import component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(Serializer::storageFromText(c.text)), c.expected);
  }

  // In the plain form no ids are written that could clash, yet two children named "x" under one
  // root are refused with the same error.
  Result<std::unique_ptr<ScratchStorage>> plainTwins = tolerant().loadSnapshot(
      document(R"({"data":{},"items":[{"named":{"name":"x"}},{"named":{"name":"x"}}]})"), m_schema);
  EXPECT_EQ(message(plainTwins), "Failed to import component");

  // A top-level entity below an entity outside the document is a saved subtree: accepted.
  Result<std::unique_ptr<ScratchStorage>> subtree = Serializer::storageFromText(snapshot(entity("5", "9")));
  ASSERT_TRUE(subtree) << subtree.error().message();
  // The link is kept although the storage holds no entity 9.
  EXPECT_EQ((*subtree)->getParent(EntityId{5}), EntityId{9});
}

// MessagePack written and read without building the document: the document's bytes, the same
// storage, the same errors, in every form and for documents the saves never write.
TEST_F(SnapshotTests, MessagePackWithoutTheDocumentMatchesTheDocument) {
  ScratchStorage storage;
  fillTree(storage);
  const EntityId rich = storage.create();
  put(storage, rich, richRecord());
  // Created out of sorted order, with one name the beginning of another ("a" and "ab") and one
  // made of bytes above 0x7F. The bytes compared below match only if both ways of saving put such
  // siblings in the same order.
  for (const char* name : {"z", "a", "\xC3\xA4", "ab"}) {
    const EntityId child = storage.create();
    ASSERT_TRUE(storage.setParent(child, rich));
    put(storage, child, NamedRecord{name});
  }
  // Success: the loaded storage as text; failure: the error.
  auto outcome = [](const Result<std::unique_ptr<ScratchStorage>>& loaded) {
    return loaded ? *Serializer::storageToText(**loaded) : "error: " + std::string(loaded.error().message());
  };
  struct Form {
    const char* name;
    Serializer serializer;
    const JsonSnapshotSchema& schema;
  };
  const Form forms[] = {{"plain", plain(), m_schema},
                        {"tolerant", tolerant(), m_schema},
                        {"annotated", annotated(), Serializer::universalSchema()}};
  for (const Form& form : forms) {
    // Entity 0 saves everything, rich only its own subtree. In the annotated form the two differ
    // in shape, with an "entities" array for the first and a single "entity" for the second.
    for (const EntityId root : {EntityId{0}, rich}) {
      SCOPED_TRACE(std::string(form.name) + " from entity " + std::to_string(static_cast<std::uint32_t>(root)));
      Result<std::unique_ptr<Json>> document = form.serializer.saveSnapshot(storage, root, form.schema);
      ASSERT_TRUE(document) << document.error().message();
      for (int format : {int(BinaryFormat::kMessagePack), int(BinaryFormat::kCbor)}) {
        // Goes from the storage to bytes directly, whereas document was built first and is encoded
        // for the comparison.
        Result<std::vector<std::uint8_t>> bytes = form.serializer.encodeSnapshot(storage, root, form.schema, format);
        ASSERT_TRUE(bytes) << bytes.error().message();
        EXPECT_EQ(*bytes, *Serializer::encodeBinary(*document, format));
      }
      const std::vector<std::uint8_t> bytes = *Serializer::encodeBinary(*document, BinaryFormat::kMessagePack);
      // The argument type picks the way of reading: a byte vector is read in place, a Json pointer
      // as a document.
      const std::string loaded = outcome(form.serializer.loadSnapshot(bytes, form.schema));
      EXPECT_EQ(loaded, outcome(form.serializer.loadSnapshot(*document, form.schema)));
      // Two equal errors would also pass the comparison above, so success is demanded separately.
      // rfind with position 0 looks at the start of the text only.
      EXPECT_EQ(loaded.rfind("error", 0), std::string::npos) << loaded;
    }
  }

  JsonSnapshotSchema brokenChild;
  brokenChild.setRootArchetype(brokenChild.addArchetype("root").requireComponent(typeInfo<Everything>().id));
  brokenChild.rootArchetype->childArchetype = "missing";
  // Encoding directly must report what saveSnapshot reports for the same kind of schema in
  // ErrorTexts.
  EXPECT_EQ(message(plain().encodeSnapshot(storage, EntityId{0}, brokenChild, BinaryFormat::kMessagePack)),
            "Archetype not found in schema");

  auto packed = [](const char* text) { return Json::to_msgpack(Json::parse(text)); };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The cases given as byte lists cannot all be made with packed(): an nlohmann::json object sorts
  // its keys and holds each one once, so members out of order or repeated, and input that breaks
  // off, have to be written by hand.
  const Case cases[] = {
      {"entity that is no object", packed("[5]")},
      {"children that are no array", packed(R"({"data":{},"items":{}})")},
      {"member of the wrong kind", packed(R"({"data":{"flag":1}})")},
      {"component that reads as nothing", packed(R"({"data":{},"HiddenCache":{}})")},
      {"siblings with one key", packed(R"({"data":{},"items":[{"named":{"name":"x"}},{"named":{"name":"x"}}]})")},
      {"members out of order (loads)", {0x82, 0xA5, 'i', 't', 'e', 'm', 's', 0x90, 0xA4, 'd', 'a', 't', 'a', 0x80}},
      {"a member twice (the later one counts)",
       {0x82, 0xA4, 'd', 'a', 't', 'a', 0x80, 0xA4, 'd', 'a', 't', 'a', 0x81, 0xA4, 'f', 'l', 'a', 'g', 0xC3}},
      {"binary bytes", {0x81, 0xA4, 'd', 'a', 't', 'a', 0x81, 0xA5, 'b', 'y', 't', 'e', 's', 0xC4, 0x01, 0x07}},
      {"JSON text", {'{', '}'}},
      {"cut short", {0x81, 0xA4, 'd', 'a', 't'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::unique_ptr<Json>> document = Serializer::decodeBinary(c.bytes, BinaryFormat::kMessagePack);
    // The expected outcome is not written down but taken from the way through the document. If
    // decoding already fails, its message is what the direct read must give too, with the same
    // "error: " in front.
    const std::string expected =
        document ? outcome(tolerant().loadSnapshot(*document, m_schema)) : "error: " + message(document);
    EXPECT_EQ(outcome(tolerant().loadSnapshot(c.bytes, m_schema)), expected);
  }
}

// A component's members read as the serializer reads a record of its type, member for member,
// from JSON text and from MessagePack: the same value, or the same error naming the field.
TEST_F(SnapshotTests, ComponentsReadAsRecordsRead) {
  // Many values sit at or just past a limit: 2147483648 is one more than an int32 can hold,
  // 4294967295 is the largest uint32 and -9223372036854775808 the smallest int64. Others have the
  // wrong kind or are null. The last entry combines several fields with the unknown key "zzz".
  // Which of them load is left to the record read below.
  const char* const members[] = {
      R"("flag":true)", R"("flag":1)", R"("int32":-5)", R"("int32":2147483648)", R"("int32":"5")",
      R"("uint32":4294967295)", R"("uint32":-1)", R"("int64":-9223372036854775808)", R"("int64":1.5)",
      R"("uint64":18446744073709551615)", R"("float32":2.5)", R"("float64":-7)", R"("float64":"x")",
      R"("text":"äb")", R"("text":7)", R"("text":null)", R"("path":"/a/./b/../c")", R"("path":null)",
      R"("path":"C:/x")", R"("path":5)", R"("time":9223372036)", R"("time":"1970-01-01T00:00:02.5Z")",
      R"("time":"no time")", R"("time":-1)", R"("size":12)", R"("size":0.5)", R"("colour":2)",
      R"("colour":3)", R"("entity":4294967295)", R"("note":null)", R"("note":"n")", R"("note":5)",
      R"("inner":{"label":"l"})", R"("inner":{"label":5})", R"("inner":[])", R"("inner":{"label":"l","x":1})",
      R"("table":{"a":1,"b":"c"})", R"("numbers":[1,2])", R"("numbers":{"a":1})",
      R"("flag":true,"int32":3,"text":"t","inner":{"label":"m"},"zzz":0)",
  };
  for (const char* member : members) {
    const std::string record = std::string("{") + member + "}";
    SCOPED_TRACE(record);
    // The record read on its own is the reference for both snapshot reads.
    const Result<Any> expected = tolerant().fromJson(document(record), typeInfo<Everything>());
    // One object without an array around it is accepted as a plain snapshot with a single root,
    // which becomes entity 1.
    const std::unique_ptr<Json> snapshot = document(R"({"data":)" + record + "}");
    const std::vector<std::uint8_t> bytes = *Serializer::encodeBinary(snapshot, BinaryFormat::kMessagePack);
    const Result<std::unique_ptr<ScratchStorage>> forms[] = {tolerant().loadSnapshot(snapshot, m_schema),
                                                             tolerant().loadSnapshot(bytes, m_schema)};
    for (const Result<std::unique_ptr<ScratchStorage>>& loaded : forms) {
      if (!expected) {
        EXPECT_EQ(message(loaded), message(expected));
        continue;
      }
      ASSERT_TRUE(loaded) << message(loaded);
      const std::optional<Everything> read = component<Everything>(**loaded, EntityId{1});
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(*read == *expected->tryGet<Everything>());
    }
  }
}

// Members read in place keep to their fields' constraints, a plain and an optional one alike,
// and fail as the serializer's record read fails.
TEST_F(SnapshotTests, ConstrainedMembersReadWithinBounds) {
  JsonSnapshotSchema schema;
  schema.setRootArchetype(schema.addArchetype("root").requireComponent(typeInfo<Bounded>().id, "bounded"));
  // A read of nullopt means that the record must fail to load.
  struct Case {
    const char* record;
    std::optional<Bounded> read;
  };
  // Numbers out of range are pulled to the nearest bound: level 15 becomes 10 and -1 becomes 0,
  // and cap -3 becomes 0. An absent cap and a null one both give nullopt. A text or a fraction in
  // place of a whole number is an error and is not converted.
  const Case cases[] = {
      {R"({"level":15,"cap":-3})", Bounded{10, 0}},
      {R"({"level":-1})", Bounded{0, std::nullopt}},
      {R"({"level":4,"cap":null})", Bounded{4, std::nullopt}},
      {R"({"level":4,"cap":7})", Bounded{4, 7}},
      {R"({"level":"4"})", std::nullopt},
      {R"({"level":1,"cap":2.5})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    const Result<Any> expected = tolerant().fromJson(document(c.record), typeInfo<Bounded>());
    // Checked first, because the loop below reads either the value or the error of expected,
    // depending on c.read.
    ASSERT_EQ(expected.hasValue(), c.read.has_value());
    const std::unique_ptr<Json> snapshot = document(std::string(R"({"bounded":)") + c.record + "}");
    const std::vector<std::uint8_t> bytes = *Serializer::encodeBinary(snapshot, BinaryFormat::kMessagePack);
    const Result<std::unique_ptr<ScratchStorage>> forms[] = {tolerant().loadSnapshot(snapshot, schema),
                                                             tolerant().loadSnapshot(bytes, schema)};
    for (const Result<std::unique_ptr<ScratchStorage>>& loaded : forms) {
      if (!c.read) {
        EXPECT_EQ(message(loaded), message(expected));
        continue;
      }
      ASSERT_TRUE(loaded) << message(loaded);
      // Both the record and the snapshot are compared with the written value, so a mistake shared
      // by the two ways of reading would still be seen.
      EXPECT_EQ(*expected->tryGet<Bounded>(), *c.read);
      EXPECT_EQ(component<Bounded>(**loaded, EntityId{1}), c.read);
    }
  }
}

// Large MessagePack documents, whose entities are read on several threads, load as the document
// loads on one thread: the same entities, ids and order, and on failure the error that reading in
// order meets first. Sizes around the size from which the reading spreads over threads.
TEST_F(SnapshotTests, LargeDocumentsLoadAsReadInOrder) {
  // Items named n<i>, every 7th with settings, every 50th with children of its own (the last of
  // which lacks its name and is left out).
  JsonSnapshotSchema schema;
  JsonSnapshotSchema::EntitySchema& item = schema.addArchetype("item");
  item.requireComponent(typeInfo<NamedRecord>().id, "named").allowComponent(typeInfo<Settings>().id, "settings");
  // The archetype names itself as its child, so items can nest within items by the same rules.
  item.childArchetype = "item";
  item.childrenKey = "items";
  JsonSnapshotSchema::EntitySchema& root = schema.addArchetype("root");
  root.requireComponent(typeInfo<Everything>().id, "data");
  root.childArchetype = "item";
  root.childrenKey = "items";
  schema.setRootArchetype(root);
  // Item 0 has both settings and children, item 49 settings with count 49, item 50 children only,
  // and item 350 both again. The names "a" and "b" recur under many parents, which is allowed
  // because names need to differ among siblings only.
  auto makeItem = [](std::size_t index) {
    Json entry = {{"named", {{"name", "n" + std::to_string(index)}}}};
    if (index % 7 == 0) {
      entry["settings"] = {{"count", index}};
    }
    if (index % 50 == 0) {
      entry["items"] = Json::array({{{"named", {{"name", "a"}}}},
                                    {{"named", {{"name", "b"}}}, {"settings", {{"count", 1}}}},
                                    {{"settings", {{"count", 2}}}}});
    }
    return entry;
  };
  auto makeDocument = [&](std::size_t items) {
    Json list = Json::array();
    for (std::size_t index = 0; index < items; ++index) {
      list.push_back(makeItem(index));
    }
    return Json{{"data", Json::object()}, {"items", std::move(list)}};
  };
  auto outcome = [](const Result<std::unique_ptr<ScratchStorage>>& loaded) {
    return loaded ? *Serializer::storageToText(**loaded) : "error: " + std::string(loaded.error().message());
  };
  // Loaded from the bytes and from the document the library decodes from them, which is read in
  // order; gives the outcome.
  auto loadBoth = [&](const Json& built) {
    const std::vector<std::uint8_t> bytes = Json::to_msgpack(built);
    const std::string loaded = outcome(tolerant().loadSnapshot(bytes, schema));
    EXPECT_EQ(loaded, outcome(tolerant().loadSnapshot(std::make_unique<Json>(built), schema)));
    return loaded;
  };
  // The index values the items take, against which the size is measured.
  auto itemNodes = [](const Json& built) {
    const std::vector<std::uint8_t> bytes = Json::to_msgpack(built);
    const std::unique_ptr<detail::PackedDocument> packed = detail::PackedDocument::index(bytes);
    return packed->root()["items"].extent();
  };

  // {"named":{"name":"n1"}} is five MessagePack values: two maps, two keys and one text. Settings
  // and nested children add to that, so this is a rough guide to the threshold, and the flags
  // below record which side of it was really reached.
  const std::size_t around = detail::kParallelReadNodes / 5;  // a named item takes about five
  bool below = false;
  bool above = false;
  // The sizes are unsigned, so around must be greater than 200 or the subtraction would wrap to a
  // huge count.
  for (const std::size_t items : {std::size_t{1}, around - 200, around + 200, 3 * around}) {
    SCOPED_TRACE(items);
    const Json built = makeDocument(items);
    below = below || itemNodes(built) < detail::kParallelReadNodes;
    above = above || itemNodes(built) >= detail::kParallelReadNodes;
    const std::string loaded = loadBoth(built);
    ASSERT_EQ(loaded.rfind("error", 0), std::string::npos) << loaded.substr(0, 200);
    Result<std::unique_ptr<ScratchStorage>> storage = tolerant().loadSnapshot(Json::to_msgpack(built), schema);
    // The root, the items, and two children of every 50th item.
    EXPECT_EQ((*storage)->size(), 1 + items + 2 * ((items + 49) / 50));
  }
  EXPECT_TRUE(below && above);

  // Failures early and late in the items, alone and together: the first in document order wins.
  const std::size_t items = 3 * around;
  // Damage done to the item at index after the document is built, so that failures can be combined
  // freely.
  struct Failure {
    std::size_t index;
    std::function<void(Json&)> damage;
  };
  // A taken name counts as a failure of the later sibling. This one therefore lies at items - 3,
  // although the name it takes belongs to item 10; earlyDuplicate fails at item 20 in the same
  // way.
  const Failure duplicate{items - 3, [](Json& entry) { entry["named"]["name"] = "n10"; }};
  const Failure wrongKind{12, [](Json& entry) { entry["settings"] = {{"count", "twelve"}}; }};
  const Failure noObject{items - 40, [](Json& entry) { entry = 5; }};
  const Failure nestedNoArray{items / 2, [](Json& entry) { entry["items"] = Json::object(); }};
  const Failure earlyDuplicate{20, [](Json& entry) { entry["named"]["name"] = "n1"; }};
  struct Case {
    const char* name;
    std::vector<Failure> failures;
    std::string expected;
  };
  // Taken from a document with a single item, so the wording is not fixed here and the large
  // document must give the same text as a tiny one.
  const std::string wrongKindText = outcome(
      tolerant().loadSnapshot(document(R"({"data":{},"items":[{"named":{"name":"x"},"settings":{"count":"twelve"}}]})"),
                              schema));
  // In the last two cases the later failure must not win, even if its part of the items is
  // finished first. They pair a taken name, which shows only against the other siblings, with an
  // error that one item shows by itself, in both orders, so neither kind may be reported ahead of
  // the other as a matter of course.
  const Case cases[] = {
      {"sibling with a taken name, late", {duplicate}, "error: Failed to import component"},
      {"member of the wrong kind, early", {wrongKind}, wrongKindText},
      {"item that is no object, late", {noObject}, "error: Invalid data, expected object"},
      {"children that are no array, midway", {nestedNoArray}, "error: Invalid data, expected array"},
      {"early wrong kind before a late taken name", {wrongKind, duplicate}, wrongKindText},
      {"early taken name before a late item that is no object", {earlyDuplicate, noObject}, "error: Failed to import component"},
  };
  // If the small document had loaded, wrongKindText would hold a storage text and the cases using
  // it would compare against the wrong thing.
  ASSERT_EQ(wrongKindText.rfind("error", 0), 0U);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the damage changes the document.
    Json built = makeDocument(items);
    for (const Failure& failure : c.failures) {
      failure.damage(built["items"][failure.index]);
    }
    EXPECT_EQ(loadBoth(built), c.expected);
  }
}

TEST_F(SnapshotDeathTest, ArchetypesDeclareOnlySerializableTypes) {
  // The block runs in a child process, so the changed assertion reporting and the half-made
  // archetype do not reach other tests. The process must exit with code 1. The expected text is a
  // regular expression, which is why its parentheses and the dots before the calls are escaped.
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        m_schema.addArchetype("bad").requireComponent(TypeId{12345});
      },
      ::testing::ExitedWithCode(1),
      "Assertion \"typeInfo\\(typeId\\).isValid\\(\\) && typeInfo\\(typeId\\).isSerializable\\(\\)\" failed in "
      "JsonSnapshotSchema.cpp");
}

}  // namespace
}  // namespace fyrne
