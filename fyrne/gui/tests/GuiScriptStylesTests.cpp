// Scripts read and write props through GuiStyle (an element's `props`) and read style-sheet
// values for state variants through GuiStyleContainer (`getStyle`).
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/StyleNameSet.h>

#include <gtest/gtest.h>

#include <string>

#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

// "el" names the styles a and b; a has a state style for "hovered". "deep" names eight styles,
// the last of which names two more, the second with a "hovered" variant.
constexpr const char* kStylesDocument = R"(<GuiDocument>
  <Script>P = Gui.Props</Script>
  <GlobalSet>
    <global id="accent">#ff8000</global>
  </GlobalSet>
  <StyleSet>
    <style id="a" width="10" fillColor="#ff0000" title="from a"/>
    <style id="b" width="20"/>
    <style id="a:hovered" width="15"/>
    <style id="s1"/><style id="s2"/><style id="s3"/><style id="s4"/>
    <style id="s5"/><style id="s6"/><style id="s7"/>
    <style id="t1"/><style id="t2" width="1"/><style id="t2:hovered" width="2"/>
    <style id="s8" style="t1 t2"/>
  </StyleSet>
  <ElementTree id="root">
    <box id="el" style="a b" text="hello"/>
    <box id="deep" style="s1 s2 s3 s4 s5 s6 s7 s8"/>
  </ElementTree>
</GuiDocument>)";

class GuiScriptStylesTest : public testing::ScriptedDocumentTest {
protected:
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    loadExposing(kStylesDocument, {"el", "deep"});
    el = find("el");
  }
  static PropId prop(const char* name) { return static_cast<PropId>(detail::textId(name)); }

  Element el;
};

TEST_F(GuiScriptStylesTest, AStyleSetsGetsAndRemovesTheElementsOwnValues) {
  expectCases({
      // nil on an unset prop changes nothing and answers the style itself.
      {"local s = el.props return rawequal(s:set(P.Opacity, nil), s) and not s:isSet(P.Opacity)", "true"},
      {"return el.props:set(P.Opacity, 0.5):set(P.Text, 'x') == el.props", "true"},
      {"return el.props:get(P.Opacity)", "0.5"},
      // get falls back to the default, optGet to nil; an unknown prop id is never set.
      {"return el.props:get(P.ScaleX)", "1"},
      {"return tostring(el.props:optGet(P.ScaleX))", "nil"},
      {"return el.props:optGet(P.Width)", "20"},
      {"return el.props:isSet(" + std::to_string(static_cast<std::uint32_t>(prop("text"))) + ")", "true"},
      {"return el.props:isSet(0)", "false"},
      // A value that a style gives counts as set, as the element's own lookup finds it.
      {"return el.props:isSet(P.Width)", "true"},
      {"return el.props:isSet('text')", "error: cases:2: Error decoding argument #2: The lua object can't be cast to desired type"},
      // remove gives a new style of the same entity.
      {"local s = el.props local r = s:remove(P.Opacity) return tostring(rawequal(r, s)) .. ' ' .. tostring(r == s)",
       "false true"},
      {"return tostring(el.props:optGet(P.Opacity))", "nil"},
      {"return el.props == el.props and el.props ~= GuiElement().props", "true"},
  });
  // The conversion's message follows the fixed part; the old colour stays.
  const std::string failed = eval("el.props:set(P.FillColor, Color(0, 0, 1, 1)) el.props:set(P.FillColor, 'nocolour')");
  EXPECT_EQ(failed.rfind("error: cases:2: Failed to construct Prop fillColor value of type Color: ", 0), 0u) << failed;
  EXPECT_GT(failed.size(), std::string("error: cases:2: Failed to construct Prop fillColor value of type Color: ").size());
  EXPECT_EQ(el.getProp(prop("fillColor")).tryConvert<gfx::Color4<float>>(), (gfx::Color4<float>{0, 0, 1, 1}));
}

TEST_F(GuiScriptStylesTest, LinksToOtherPropsAndDocumentGlobalsAreStoredAsLinks) {
  ASSERT_EQ(eval("el.props:set(P.Title, P.Text) el.props:set(P.FillColor, gui.globalRef('accent'))"), "nil");
  EXPECT_EQ(el.getAssignedProp(prop("title")).tryGet<PropId>() != nullptr, true);
  EXPECT_EQ(*el.getAssignedProp(prop("title")).tryGet<PropId>(), prop("text"));
  EXPECT_EQ(eval("return el.props:get(P.FillColor)"), "1,0.5019608,0,1");
  // The prop follows the global.
  dom->registry().ctx().find<detail::GlobalTable>()->set("accent", Any(gfx::Color4<float>{0, 1, 0, 1}));
  EXPECT_EQ(eval("return el.props:get(P.FillColor)"), "0,1,0,1");
  // Iteration hands the link out as a GlobalRef, which set takes back.
  EXPECT_EQ(eval("for p, v in pairs(el.props) do if p == P.FillColor then return v == nil and 'nil' or tostring(v.value) end end"),
            "0,1,0,1");
}

TEST_F(GuiScriptStylesTest, LengthIterationAndClearFollowTheOwnDictionary) {
  el.setProp(prop("opacity"), Any(0.25f));
  // Own entries in the dictionary's order (by id), each once; the style's values are no entries.
  std::string expected;
  for (const Element::PropEntry& entry : el.ownProps()) {
    expected += std::string(GuiDb::instance().getPropType(entry.id).name) + ";";
  }
  EXPECT_EQ(eval("local names = '' for p, v in pairs(el.props) do names = names .. p.name .. ';' end return names"),
            expected);
  EXPECT_EQ(eval("return #el.props"), std::to_string(el.ownProps().size()));
  expectCases({
      {"local n = 0 for p, v in pairs(GuiElement().props) do n = n + 1 end return n", "0"},
      {"return #GuiElement().props", "0"},
      {"el.props:clear() local names = '' for p in pairs(el.props) do names = names .. p.name end return names", "id"},
      // An invalid element's style changes nothing and answers with empty values.
      {"local s = GuiElement().props return tostring(rawequal(s:set(P.Opacity, 1), s)) .. tostring(s:get(P.Opacity)) .. "
       "tostring(s:isSet(P.Opacity))",
       "truenilfalse"},
  });
}

TEST_F(GuiScriptStylesTest, AContainerReadsStateVariantsBeforeBaseStyles) {
  expectCases({
      {"return el:getStyle():get(P.Width)", "20"},
      {"return el:getStyle('hovered'):get(P.Width)", "15"},
      {"return el:getStyle(' hovered'):get(P.Width)", "15"},
      {"return el:getStyle('x hovered  '):get(P.Width)", "15"},
      // optGet with a variant consults only state styles; get falls back to the base styles.
      {"return tostring(el:getStyle('hovered'):optGet(P.FillColor))", "nil"},
      {"return el:getStyle('hovered'):get(P.FillColor)", "1,0,0,1"},
      {"return el:getStyle('hovered'):get(P.ScaleX)", "1"},
      {"return el:getStyle('hovered'):isSet(P.Title)", "true"},
      // Eight words are read, a ninth is not.
      {"return el:getStyle('w1 w2 w3 w4 w5 w6 w7 hovered'):get(P.Width)", "15"},
      {"return el:getStyle('w1 w2 w3 w4 w5 w6 w7 w8 hovered'):get(P.Width)", "20"},
      // "style" and "id" never come from styles.
      {"return tostring(el:getStyle():optGet(P.Id)) .. tostring(el:getStyle():optGet(P.Style))", "nilnil"},
      // 0-based indexing, 1-based iteration keys.
      {"local c = el:getStyle() return #c", "2"},
      {"local c = el:getStyle() return c[0] == c[0] and tostring(c[0]:get(P.Width)) .. ',' .. tostring(c[1]:get(P.Width))", "10,20"},
      {"local c = el:getStyle() return tostring(c[2]) .. tostring(c[-1]) .. tostring(c.x) .. tostring(c[0.5])",
       "nilnilnilnil"},
      {"local keys = '' for i, s in pairs(el:getStyle('hovered')) do keys = keys .. i .. '=' .. tostring(s:get(P.Width)) .. ' ' end "
       "return keys",
       "1=10 2=20 "},
      {"return #GuiElement(1, 'x'):getStyle() .. tostring(GuiElement():getStyle()[0])", "0nil"},
      // A chain deeper than eight pending styles: the styles beyond are not consulted.
      {"return tostring(deep:getStyle('hovered'):optGet(P.Width))", "nil"},
      {"return deep:getStyle():get(P.Width)", "1"},
  });
}

TEST_F(GuiScriptStylesTest, TheStyleNamesFromTextAndFromATableAreTheSameSet) {
  expectCases({
      {"return table.concat(el.props:get(P.Style), ',')", "a,b"},
      {"el.props:set(P.Style, 'b  a') return table.concat(el.props:get(P.Style), ',')", "b,a"},
      {"el.props:set(P.Style, {'b', 'a'}) return table.concat(el.props:get(P.Style), ',')", "b,a"},
      {"return el:getStyle():get(P.Width)", "10"},
  });
  EXPECT_EQ(el.styleNames().names().size(), 2u);
}

}  // namespace
}  // namespace fyrne::gui
