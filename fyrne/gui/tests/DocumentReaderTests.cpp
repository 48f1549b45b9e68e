#include <fyrne/StringId.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/GlobalRef.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Serializer.h"
#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "registry/StyleIndex.h"
#include "support/ElementTreeFixture.h"

namespace fyrne::gui {
namespace {

using detail::kProp;
using detail::Serializer;
using Color = gfx::Color4<float>;

// tinyxml2's own message for a text it refuses.
std::string tinyxmlError(std::string_view text) {
  tinyxml2::XMLDocument xml;
  EXPECT_NE(xml.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS);
  return xml.ErrorStr();
}

std::string messageOf(const Result<Nothing>& result) {
  return result ? std::string() : std::string(result.error().message());
}

// A window-less DOM: documents without scripts read into it as into a window.
class DocumentReaderTest : public testing::ElementTreeTest {
protected:
  Document document() { return Document(*dom); }

  std::vector<PropId> ownPropIds(const Element& element) {
    std::vector<PropId> ids;
    for (const Element::PropEntry& entry : element.ownProps()) {
      ids.push_back(entry.id);
    }
    return ids;
  }
};

TEST_F(DocumentReaderTest, ParseRefusesWhatIsNoGuiDocument) {
  struct Case {
    std::string_view text;
    std::string message;  // empty: parsed
  };
  const Case cases[] = {
      {"<Document/>", "Not a valid fyrne gui document"},
      {"<!-- a comment --><!-- and another -->", "Root tag is missing"},
      {"", tinyxmlError("")},
      {"<GuiDocument><GlobalSet></GuiDocument>", tinyxmlError("<GuiDocument><GlobalSet></GuiDocument>")},
      {"<guidocument/>", "Not a valid fyrne gui document"},
      {"<?xml version=\"1.0\"?><!-- c --><GuiDocument/><Other/>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Serializer serializer({}, nullptr);
    EXPECT_EQ(messageOf(serializer.parse(c.text)), c.message);
    EXPECT_EQ(serializer.isValid(), c.message.empty());
    if (!serializer.isValid()) {
      EXPECT_EQ(messageOf(serializer.applyStyleSet(document())), "Document is not valid");
      EXPECT_EQ(messageOf(serializer.applyGlobalSet(document())), "Document is not valid");
      EXPECT_FALSE(serializer.createElementTree(document()).hasValue());
    }
  }
}

TEST_F(DocumentReaderTest, TheRootsAttributesAreNotRead) {
  const std::string body = R"(<GlobalSet><global id="g">1px</global></GlobalSet>
  <StyleSet><style id="s" width="@g"/></StyleSet><ElementTree><box id="b"/></ElementTree></GuiDocument>)";
  const std::string heads[] = {"<GuiDocument>", R"(<GuiDocument xmlVersion="1" fyrne="0.2.5" date="2026-01-01">)",
                               R"(<GuiDocument fyrne="99" xmlVersion="oops">)"};
  for (const std::string& head : heads) {
    SCOPED_TRACE(head);
    ASSERT_EQ(messageOf(loadDocument(document(), head + body, Path(), nullptr)), "");
    const Element tree = root().children().front();
    EXPECT_EQ(tree.tag(), "element");
    EXPECT_EQ(tree.children().front().id(), "b");
    EXPECT_EQ(document().getStyle("s").getProp(kProp<"width">).tryConvert<std::string>(), "1px");
  }
}

TEST_F(DocumentReaderTest, AnEmptySerializerHoldsAPreparedRoot) {
  const Serializer serializer({}, nullptr);
  ASSERT_NE(serializer.root(), nullptr);
  EXPECT_STREQ(serializer.root()->Name(), "GuiDocument");
  std::vector<std::string> attributes;
  for (const auto* attribute = serializer.root()->FirstAttribute(); attribute != nullptr; attribute = attribute->Next()) {
    attributes.push_back(std::string(attribute->Name()) + "=" + attribute->Value());
  }
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0], "xmlVersion=1");
  EXPECT_EQ(attributes[1], "fyrne=0.2.5");
  EXPECT_THAT(attributes[2], ::testing::MatchesRegex("date=[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{7}00"));
  EXPECT_EQ(serializer.created() % 100, 0);
  EXPECT_TRUE(serializer.isValid());
}

// Each bad item is named with its line; what came before it stays applied.
TEST_F(DocumentReaderTest, BadContentIsNamedWithItsLine) {
  struct Case {
    std::string_view name;
    std::function<Result<Nothing>(const Document&, std::string_view)> load;
    std::string_view text;
    std::string message;
  };
  const auto whole = [](const Document& d, std::string_view text) { return loadDocument(d, text, Path(), nullptr); };
  const Case cases[] = {
      {"unknown prop", &loadStyles, R"(<GuiDocument>
  <StyleSet>
    <style id="card"
           borderRadiusTopRight="4"/>
  </StyleSet>
</GuiDocument>)",
       R"(Unknown prop: "borderRadiusTopRight", line 4)"},
      {"bad length", whole, R"(<GuiDocument>
<ElementTree>
  <box height="10px"
       width="abc"/>
</ElementTree>
</GuiDocument>)",
       R"(Failed to create element tree: Failed to set prop width to value "abc", line 4)"},
      {"nine style names", &loadStyles, R"(<GuiDocument><StyleSet>
<style id="x"
  style="a b c d e f g h i"/></StyleSet></GuiDocument>)",
       R"(Failed to set prop style to value "a b c d e f g h i", line 3)"},
      {"style names in the tree", whole, R"(<GuiDocument><StyleSet><style id="a"/></StyleSet>
<ElementTree><box style="a b c d e f g h i"/></ElementTree></GuiDocument>)",
       R"(Failed to create element tree: Failed to set prop style to value "a b c d e f g h i", line 2)"},
      {"unregistered element", whole, R"(<GuiDocument><ElementTree>
  <box id="first"/>
  <box><frobnicate id="x"/></box>
</ElementTree></GuiDocument>)",
       R"(Failed to create element tree: Unknown element: "<frobnicate>", line 3)"},
      {"global starting with a comment", &loadGlobals, R"(<GuiDocument><GlobalSet>
  <global id="fine">1</global>
  <global id="x"><!-- the value -->#ffffff</global>
</GlobalSet></GuiDocument>)",
       "Missing data in global definition, line 3"},
      {"empty global", &loadGlobals, "<GuiDocument><GlobalSet>\n\n<global id=\"x\"/></GlobalSet></GuiDocument>",
       "Missing data in global definition, line 3"},
      {"global without id", &loadGlobals, "<GuiDocument><GlobalSet>\n<global name=\"x\">1</global></GlobalSet></GuiDocument>",
       "Missing id in global definition, line 2"},
      {"style without id", &loadStyles, "<GuiDocument><StyleSet>\n<style/>\n<style name=\"x\" width=\"1\"/></StyleSet></GuiDocument>",
       "Missing id prop in style definition, line 2"},
      {"bad global in a document", whole,
       "<GuiDocument>\n<GlobalSet><global/></GlobalSet></GuiDocument>",
       "Failed to apply constants: Missing id in global definition, line 2"},
      {"bad style in a document", whole,
       "<GuiDocument>\n<StyleSet><style id=\"s\" nope=\"1\"/></StyleSet></GuiDocument>",
       "Failed to apply styles: Unknown prop: \"nope\", line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf(c.load(document(), c.text)), c.message);
  }
  EXPECT_EQ(registry().ctx().get<detail::GlobalTable>().get(GlobalRef{detail::textId("fine")}).tryConvert<std::string>(), "1")
      << "the global before the bad one is set";
}

TEST_F(DocumentReaderTest, SingleEntryReadersNameWhatTheyRefuse) {
  Serializer serializer({}, nullptr);
  ASSERT_TRUE(serializer.parse("<GuiDocument>\n<!-- c -->\n<style id=\"s\"/>\n<global id=\"g\">1</global></GuiDocument>"));
  const tinyxml2::XMLNode* comment = serializer.root()->FirstChild();
  const tinyxml2::XMLNode* style = serializer.root()->FirstChildElement("style");
  const tinyxml2::XMLNode* global = serializer.root()->FirstChildElement("global");
  const Element box = Element::create(&registry(), testing::kBoxTag);
  const auto message = [](const auto& result) { return result ? std::string() : std::string(result.error().message()); };
  EXPECT_EQ(message(Serializer::readGlobal(document(), nullptr)), "Not a valid xml element");
  EXPECT_EQ(message(Serializer::readGlobal(document(), comment)), "Not a valid xml element, line 2");
  EXPECT_EQ(message(Serializer::readGlobal(document(), style)), "Invalid tag in global set, line 3");
  EXPECT_EQ(message(Serializer::readStyle(document(), global)), "Invalid tag in style set, line 4");
  EXPECT_EQ(message(Serializer::readStyle(document(), comment)), "Not a valid xml element, line 2");
  EXPECT_EQ(message(Serializer::readElement(box, comment)), "Not a valid xml element, line 2");
  EXPECT_EQ(message(Serializer::applyAttributes(box, comment)), "Not a valid xml element");
  EXPECT_EQ(message(Serializer::readGlobal(Document(), global)), "") << "a gone window takes nothing";
  EXPECT_EQ(message(Serializer::readStyle(Document(), style)), "Missing id prop in style definition, line 3");
}

TEST_F(DocumentReaderTest, ElementsBeforeABadOneStayInTheTree) {
  Serializer serializer({}, nullptr);
  ASSERT_TRUE(serializer.parse(R"(<GuiDocument><ElementTree>
  <box id="first" width="5"/>
  <box id="second"><box id="inner"/><frobnicate/><box id="never"/></box>
  <box id="third"/>
</ElementTree></GuiDocument>)"));
  const Element holder = Element::create(&registry(), testing::kBoxTag);
  const Result<Nothing> read = Serializer::readElement(holder, serializer.elementTree());
  EXPECT_EQ(messageOf(read), R"(Unknown element: "<frobnicate>", line 3)");
  std::vector<std::string> ids;
  for (const Element child : holder.children()) {
    ids.push_back(child.id());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(holder.children().back().children().front().id(), "inner");
  EXPECT_EQ(holder.children().back().children().size(), 1);
  EXPECT_EQ(Serializer::readElement(holder, nullptr).error().message(), "Not a valid xml element");
}

TEST_F(DocumentReaderTest, GlobalReferencesAreStoredUnresolved) {
  ASSERT_EQ(messageOf(loadStyles(document(), R"(<GuiDocument><StyleSet>
    <style id="accented" fillColor="@accent" borderColor="@" title="plain text"/>
  </StyleSet></GuiDocument>)")), "");
  const Element style = document().getStyle("accented");
  const auto* ref = style.getAssignedProp(kProp<"fillColor">).tryGet<GlobalRef>();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->id, StringId{"accent"}.value);
  EXPECT_TRUE(style.getProp(kProp<"fillColor">).empty()) << "no such global yet";
  ASSERT_NE(style.getAssignedProp(kProp<"borderColor">).tryGet<GlobalRef>(), nullptr);
  EXPECT_EQ(style.getAssignedProp(kProp<"borderColor">).tryGet<GlobalRef>()->id, 0x811c9dc5u);
  EXPECT_EQ(style.getProp(kProp<"title">).tryConvert<std::string>(), "plain text");

  ASSERT_EQ(messageOf(loadGlobals(document(), R"(<GuiDocument><GlobalSet>
    <global id="accent">#ff8000</global><global id="padded">  two words  </global>
  </GlobalSet></GuiDocument>)")), "");
  Any expected;
  ASSERT_TRUE(expected.fromString("#ff8000", typeInfo<Color>()));
  EXPECT_EQ(style.getProp(kProp<"fillColor">).tryConvert<Color>(), expected.tryConvert<Color>());
  const auto& globals = registry().ctx().get<detail::GlobalTable>();
  EXPECT_EQ(globals.get(GlobalRef{detail::textId("padded")}).tryConvert<std::string>(), "  two words  ");
  EXPECT_EQ(globals.entries.at(detail::textId("accent")).name, "accent");
}

TEST_F(DocumentReaderTest, TextContentKeepsItsBlanksAndEntities) {
  ASSERT_EQ(messageOf(loadDocument(document(), R"(<GuiDocument><ElementTree>
    <text id="t">  hello &amp; &#x263A;  </text>
    <text id="cdata"><![CDATA[ a < b ]]></text>
    <box id="b">ignored text</box>
  </ElementTree></GuiDocument>)", Path(), nullptr)), "");
  EXPECT_EQ(document().findById("t").getProp(kProp<"text">).tryConvert<std::string>(), "  hello & \u263A  ");
  EXPECT_EQ(document().findById("cdata").getProp(kProp<"text">).tryConvert<std::string>(), " a < b ");
  EXPECT_FALSE(document().findById("b").hasOwnProp(kProp<"text">)) << "the tag has no text prop";
}

TEST_F(DocumentReaderTest, AStyleDefinedAgainKeepsOnlyItsNewProps) {
  ASSERT_TRUE(loadStyles(document(), R"(<GuiDocument><StyleSet>
    <style id="card" width="10" fillColor="#ff0000" title="old"/></StyleSet></GuiDocument>)"));
  const Element card = document().getStyle("card");
  EXPECT_EQ(ownPropIds(card).size(), 4u);
  ASSERT_TRUE(loadStyles(document(), R"(<GuiDocument><StyleSet>
    <style id="card" height="5"/></StyleSet></GuiDocument>)"));
  EXPECT_THAT(ownPropIds(card), ::testing::UnorderedElementsAre(kProp<"id">, kProp<"height">));
  EXPECT_EQ(card.getProp(kProp<"id">).tryConvert<std::string>(), "card");
}

TEST_F(DocumentReaderTest, OnlyTheFirstSetOfEachKindIsRead) {
  const std::string text = R"(<GuiDocument>
    <GlobalSet><global id="a">first</global><other/><global id="b">first</global></GlobalSet>
    <GlobalSet><global id="a">second</global><global id="c">second</global></GlobalSet>
    <StyleSet><style id="s1" width="1"/>text<nostyle/></StyleSet>
    <StyleSet><style id="s2" width="2"/></StyleSet>
  </GuiDocument>)";
  ASSERT_TRUE(loadGlobals(document(), text));
  const auto& globals = registry().ctx().get<detail::GlobalTable>();
  EXPECT_EQ(globals.get(GlobalRef{detail::textId("a")}).tryConvert<std::string>(), "first");
  EXPECT_EQ(globals.get(GlobalRef{detail::textId("b")}).tryConvert<std::string>(), "first");
  EXPECT_TRUE(globals.get(GlobalRef{detail::textId("c")}).empty());
  EXPECT_EQ(globals.entries.size(), 2u) << "loadGlobals reads no styles";

  const std::size_t stylesBefore = registry().ctx().get<detail::StyleIndex>().styles.size();
  ASSERT_TRUE(loadStyles(document(), text));
  const auto& styles = registry().ctx().get<detail::StyleIndex>().styles;
  EXPECT_EQ(styles.size(), stylesBefore + 1);
  EXPECT_TRUE(styles.contains(detail::textId("s1")));

  ASSERT_TRUE(loadStyles(document(), "<GuiDocument><GlobalSet><global id=\"z\">1</global></GlobalSet></GuiDocument>"));
  EXPECT_EQ(styles.size(), stylesBefore + 1) << "no StyleSet: nothing changes";
  EXPECT_EQ(globals.entries.size(), 2u) << "loadStyles reads no globals";
}

TEST_F(DocumentReaderTest, FindByIdFollowsTheLastAssignment) {
  Element a = addChild(root(), testing::kBoxTag, "");
  EXPECT_FALSE(document().findById("never").isValid());
  a.setProp(kProp<"id">, Any(std::string("first")));
  EXPECT_EQ(document().findById("first"), a);
  a.setProp(kProp<"id">, Any(std::string("second")));
  EXPECT_EQ(document().findById("second"), a);
  EXPECT_EQ(document().findById("first"), a) << "the old text still finds it";
  Element b = addChild(root(), testing::kBoxTag, "");
  b.setProp(kProp<"id">, Any(std::string("first")));
  EXPECT_EQ(document().findById("first"), b);
  EXPECT_FALSE(Document().findById("first").isValid());
}

}  // namespace
}  // namespace fyrne::gui
