/*
 * Looks up property and element records in the GUI database and checks what registration leaves in
 * them. Lookups of unknown ids and the script-defined types run on a local GuiDb, while the static
 * records are registered with the one from GuiDb::instance(), where they stay after the test that
 * added them. Records are compared by address, because a lookup returns the registered record
 * itself.
 */
#include <fyrne/StringId.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/RecordRegistration.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

TEST(GuiDb, UnknownIdsGiveTheInvalidRecords) {
  const GuiDb db;
  // A miss gives the shared invalid record, so its fields can be read without a null check. 0 is
  // also that record's own id and must miss like any other.
  for (std::uint32_t id : {0u, 0x12345678u}) {
    const PropType& prop = db.getPropType(static_cast<PropId>(id));
    EXPECT_EQ(&prop, &PropType::invalid());
    EXPECT_EQ(prop.id, PropId{});
    EXPECT_TRUE(prop.defaultValue.empty());
    EXPECT_EQ(prop.valueType, nullptr);
    EXPECT_EQ(&db.getElementType(static_cast<TagId>(id)), &ElementType::invalid());
  }
  EXPECT_EQ(ElementType::invalid().setUp, nullptr);
}

// Registration of the static records, as the framework's and the application's are registered.
// The names are none of the framework's: its records are in the process's database too.
PropType g_textProp;
// The database hands out the addresses of these records, so they need static storage: a local
// would dangle once its test returned.
ElementType g_textTag;
PropType g_panelSize;
ElementType g_panel;

void registerPanelProps() { registerPropType<float>(g_panelSize, "panel.size", 4.0f); }

TEST(GuiDbRegistration, PropAndTagOfOneNameShareTheIdInSeparateTables) {
  registerPropType<std::string>(g_textProp, "caption", std::string("hello"));
  // The property has to be registered first, since this line copies the id that its registration
  // filled in.
  registerElementType(g_textTag, "caption", {.textProp = g_textProp.id});
  EXPECT_EQ(static_cast<std::uint32_t>(g_textProp.id), StringId{"caption"}.value);
  EXPECT_EQ(g_textTag.id, static_cast<TagId>(g_textProp.id));

  const GuiDb& db = GuiDb::instance();
  EXPECT_EQ(&db.getPropType(g_textProp.id), &g_textProp);
  EXPECT_EQ(&db.getElementType(g_textTag.id), &g_textTag);
  EXPECT_EQ(*db.getPropType(g_textProp.id).defaultValue.tryGet<std::string>(), "hello");
  EXPECT_EQ(db.getElementType(g_textTag.id).textProp, g_textProp.id);
  // A property registered outside any tag's registration gets the invalid element type as owner,
  // not null.
  EXPECT_EQ(g_textProp.owner, &ElementType::invalid());

  // A second registration finds the record filled and changes nothing.
  registerPropType<std::string>(g_textProp, "caption", std::string("other"), {.hidden = true});
  EXPECT_EQ(*g_textProp.defaultValue.tryGet<std::string>(), "hello");
  EXPECT_FALSE(g_textProp.hidden);
}

TEST(GuiDbRegistration, OwnPropsOfATagTakeItAsOwner) {
  registerElementType(g_panel, "panel", {.registerProps = &registerPanelProps});
  EXPECT_EQ(g_panelSize.owner, &g_panel);
  // The scope that made g_panel the owner must be gone again, or a later free-standing property
  // would be given to it.
  EXPECT_EQ(registrationScope(), nullptr);
  EXPECT_EQ(*g_panelSize.defaultValue.tryGet<float>(), 4.0f);
  EXPECT_EQ(&GuiDb::instance().getPropType(static_cast<PropId>(StringId{"panel.size"}.value)), &g_panelSize);
  EXPECT_FALSE(g_panel.internal);
  EXPECT_FALSE(g_panel.scriptDefined);
}

TEST(GuiDb, ScriptElementTypes) {
  GuiDb db;
  static ElementType framework{.id = static_cast<TagId>(StringId{"list"}.value), .name = "list"};
  db.addElementType(framework);

  auto first = db.addScriptElementType("card");
  ASSERT_TRUE(first.hasValue());
  const ElementType* card = *first;
  EXPECT_EQ(card->name, "card");
  EXPECT_EQ(card->id, static_cast<TagId>(StringId{"card"}.value));
  EXPECT_TRUE(card->scriptDefined);
  EXPECT_FALSE(card->internal);
  EXPECT_NE(card->setUp, nullptr);
  EXPECT_EQ(&db.getElementType(card->id), card);
  EXPECT_EQ(*db.addScriptElementType(std::string("card")), card) << "the same name gives the same record";

  // A script type named like a framework tag takes its place.
  const ElementType* list = *db.addScriptElementType("list");
  EXPECT_NE(list, &framework);
  EXPECT_EQ(&db.getElementType(framework.id), list);

  EXPECT_TRUE(db.addScriptElementType(std::string(255, 'n')).hasValue());
  auto tooLong = db.addScriptElementType(std::string(256, 'n'));
  ASSERT_TRUE(tooLong.hasError());
  EXPECT_EQ(tooLong.error().message(), "Tag name is too long");

  // Up to 4096 names; the records already made keep their addresses.
  for (int i = 3; i < 4096; ++i) {
    // "card", "list" and the 255-letter name hold three places, so 3 to 4095 adds 4093 and reaches
    // 4096. The refused 256-letter name and the framework's record take none.
    ASSERT_TRUE(db.addScriptElementType("type" + std::to_string(i)).hasValue()) << i;
  }
  auto tooMany = db.addScriptElementType("oneMore");
  ASSERT_TRUE(tooMany.hasError());
  EXPECT_EQ(tooMany.error().message(), "Maximum number of script-defined elements exceeded");
  EXPECT_EQ(&db.getElementType(static_cast<TagId>(StringId{"oneMore"}.value)), &ElementType::invalid());
  // A known name is still answered when the table is full, as it needs no new place.
  EXPECT_EQ(*db.addScriptElementType("card"), card);
  EXPECT_EQ(card->name, "card");
}

}  // namespace
}  // namespace fyrne::gui
