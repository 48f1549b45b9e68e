// The application's types as the user-interface scripts see them: the module table `App`, its
// meta types, enums, global constructors and type information.
#include <gtest/gtest.h>

#include <memory>

#include "fyrne/Logger.h"
#include "fyrne/gui/Element.h"
#include "dom/Dom.h"
#include "script/GuiScriptBindings.h"
#include "script/GuiScriptConversions.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppScriptStateTest.h"
#include "support/ChunkCases.h"
#include "support/ElementTreeFixture.h"

namespace qeth::app {
namespace {

using fyrne::script::test::raises;

using AppScriptTypesTest = testing::AppScriptStateTest;

// The cases are pairs of a Lua chunk and the text its result must give; a number counts by its
// text, so `return n` with n at 2 matches "2". They pin the lookup rules: an unknown field or enum
// name reads as nil, but the key 1 on a model type raises an error. An enum table maps names to
// values only, so with kOnline at 7, `App.AppStatus[7]` is nil and the way back is `names[7]`.
TEST_F(AppScriptTypesTest, TheApplicationsTypesInScripts) {
  // CatalogSyncState.progress is a registered field, yet scripts must see it neither as a member
  // nor in the type's `fields`. That is why its two cases expect "nil" and "absent".
  fyrne::script::test::expectChunks(m_state->L(), {
      {"return tostring(App.Model.AppState.status) .. ' ' .. tostring(App.Model.AppState.noSuchField)",
       "status nil"},
      raises("return App.Model.AppState[1]", "Invalid argument, key must be string"),
      {"return tostring(App.Model.CatalogSyncState.progress)", "nil"},
      {"for _, f in ipairs(typeInfo(App.Model.CatalogSyncState).fields) do if f.name == 'progress' then return 'found' "
       "end end return 'absent'",
       "absent"},
      {"return App.AppStatus.kOnline .. ' ' .. tostring(App.AppStatus.kNoSuch) .. ' ' .. tostring(App.AppStatus[7]) .. "
       "' ' .. App.AppStatus.names[7] .. ' ' .. App.AppStatus.values.kOnline",
       "7 nil nil kOnline 7"},
      {"local a, b = App.Actions.StartProductTask:new(), App.Actions.StartProductTask() "
       "return tostring(a):match('^%a+') .. ' ' .. tostring(rawequal(a, b))",
       "ActionData false"},
      {"return tostring(App.Model.AppState == App.Model.AppState) .. tostring(App.Model.AppState == App.Model.AppData)",
       "truefalse"},
      {"return typeInfo(App.ExistingFilesPolicy).meta:atValue(1).value_label .. ' ' .. "
       "typeInfo(App.ExistingFilesPolicy):getEnumName(1) .. ' ' .. "
       "tostring(typeInfo(App.ExistingFilesPolicy).meta:atValue(7).value_label)",
       "Overwrite existing files kOverwrite nil"},
      {"return typeInfo(App.AppStatus) == typeInfo(typeInfo(App.AppStatus).id)", "true"},
      {"return tostring(typeInfo(App.Model.AppState):is(App.Model.AppState)) .. "
       "tostring(typeInfo(App.Model.AppState):is(App.Model.AppData()))",
       "truefalse"},
      {"return dataTypeInfo(AppProductTaskError()):is(App.Model.ProductTaskError)", "true"},
      {"return AppState().status .. ' ' .. tostring(AppAppState)", "1 nil"},
      {"local n = 0 for _ in pairs(App.ListSortOrder) do n = n + 1 end return n", "2"},
      {"return ProductTaskPhase(0)", "0"},
  });
}

// The application's GUI vocabulary as far as the script module offers it: the enums under App
// and the events under App.Events, made by `new` or by calling the type, fields by name.
TEST_F(AppScriptTypesTest, TheApplicationsGuiEventsAndEnumsInScripts) {
  // The case that writes `v.version.versionStr` depends on `v.version` giving access to the nested
  // record itself: if the read made a copy, the later read through the event would not give 2.1.0.
  // An event's `version` starts as nil and can be set back to nil. The `pcall` keeps the refused
  // assignment from ending the chunk, so the unchanged phase 0 can still be read.
  fyrne::script::test::expectChunks(m_state->L(), {
      {"return App.AlertBoxKind.kSuccess .. ' ' .. App.AlertBoxKind.names[1] .. ' ' .. App.IconPlacement.kRight",
       "2 kNeutral 1"},
      {"local e = App.Events.OpenAssetBrowserEvent:new() e.versionId = 7 return e.versionId", "7"},
      {"return App.Events.OpenProductFolderEvent().phase", "0"},
      {"return tostring(App.Events.UpdateProductEvent:new().version)", "nil"},
      {"local v = App.Model.AvailableVariantVersion:new() v.version.versionStr = '2.1.0' "
       "local e = App.Events.DownloadProductEvent:new() e.version = v return e.version.version.versionStr",
       "2.1.0"},
      {"local e = App.Events.DownloadProductEvent:new() e.version = App.Model.AvailableVariantVersion:new() "
       "e.version = nil return tostring(e.version)",
       "nil"},
      // The base fields are read-only: an assignment fails and leaves the field as it was.
      {"local e = App.Events.AssetSelectEvent:new() "
       "local ok = pcall(function() e.phase = 3 end) return tostring(ok) .. ' ' .. e.phase",
       "false 0"},
  });
}

// The application's props in the GUI's lookup table of document script states.
TEST_F(AppScriptTypesTest, TheApplicationsPropsInTheGuiPropsTable) {
  // Has to run before the chunk, which looks up the `Gui` table. The `and` yields the prop's text
  // only if both keys give the very same object; otherwise the chunk returns false and the
  // comparison fails.
  fyrne::gui::detail::registerGuiScriptBindings(*m_state, fyrne::gui::Element());
  fyrne::script::test::expectChunks(m_state->L(), {
      {"return rawequal(Gui.Props.QethProductVersion, Gui.Props['qeth.productVersion']) and "
       "tostring(Gui.Props.QethProductVersion)",
       "qeth.productVersion"},
  });
}

// The application's element types in the GUI's table of element types, under both keys.
TEST_F(AppScriptTypesTest, TheApplicationsElementTypesInTheGuiElementsTable) {
  // `table.concat` takes only strings and numbers, so the entries must be plain tag strings, not
  // objects. QethCardGrid and 'qeth.cardGrid' must both give the tag, hence its place at both ends
  // of the expected text.
  fyrne::gui::detail::registerGuiScriptBindings(*m_state, fyrne::gui::Element());
  fyrne::script::test::expectChunks(m_state->L(), {
      {"return table.concat({Gui.Elements.QethCardGrid, Gui.Elements.QethRadioGroup, Gui.Elements.QethHistoryGraph, "
       "Gui.Elements.QethWaveformPreview, Gui.Elements['qeth.cardGrid']}, ' ')",
       "qeth.cardGrid qeth.radioGroup qeth.historyGraph qeth.waveformPreview qeth.cardGrid"},
  });
}

// Scripts raise the application's events from an element and listen two levels up: the event
// object's fields, the type standing for a default event, and the target and current elements.
TEST_F(AppScriptTypesTest, ScriptsRaiseTheApplicationsEventsAndReadTargetAndCurrent) {
  using fyrne::gui::Element;
  fyrne::gui::testing::registerTestElementTypes();
  fyrne::gui::detail::registerGuiScriptBindings(*m_state, Element());
  fyrne::gui::detail::Dom dom(nullptr);
  Element chain[3];
  Element parent = dom.root();
  // Builds a single line of descent, root > chain[0] > chain[1] > chain[2], by making each new
  // element the parent of the next. An event sent from chain[2] thus passes chain[1] before it
  // reaches chain[0].
  for (Element& element : chain) {
    element = Element::create(&dom.registry(), fyrne::gui::testing::kBoxTag);
    parent.children().append(element);
    parent = element;
  }
  lua_State* L = m_state->L();
  // `lua_setglobal` pops the pushed reference, so the stack stays level. The chunk finds its
  // elements only through these two globals.
  for (const auto& [name, element] : {std::pair{"view", chain[0]}, std::pair{"button", chain[2]}}) {
    fyrne::gui::detail::makeElementRef(L, element).push(L);
    lua_setglobal(L, name);
  }
  // The first listener sees versionId 7 and phase 3, and returns nothing, so its dispatch gives
  // false; the folder listener returns true, so its dispatch gives true. `target` and `current`
  // are assigned without `local` on purpose of the C++ checks below: as globals they outlive the
  // chunk.
  fyrne::script::test::expectChunks(L, {
      {"local seen = {}\n"
       "view:addListener(App.Events.OpenAssetBrowserEvent, function(e)\n"
       "  seen[#seen + 1] = e.versionId .. ' ' .. e.phase target, current = e.target, e.current end)\n"
       "view:addListener(App.Events.OpenProductFolderEvent, function(e) seen[#seen + 1] = 'folder' return true end)\n"
       "view:addListener(App.Events.DownloadProductEvent, function(e) seen[#seen + 1] = e.version.version.versionStr end)\n"
       "local e = App.Events.OpenAssetBrowserEvent:new() e.versionId = 7\n"
       "local handled = { button:dispatchEvent(e), button:dispatchEvent(App.Events.OpenProductFolderEvent) }\n"
       "local v = App.Model.AvailableVariantVersion:new() v.version.versionStr = '2.1.0'\n"
       "local d = App.Events.DownloadProductEvent:new() d.version = v button:dispatchEvent(d)\n"
       "return table.concat(seen, ',') .. ' ' .. tostring(handled[1]) .. ' ' .. tostring(handled[2])",
       "7 3,folder,2.1.0 false true"},
  });
  // The target must be the element that dispatched, chain[2], and the current element the one
  // whose listener ran, chain[0].
  for (const auto& [name, element] : {std::pair{"target", chain[2]}, std::pair{"current", chain[0]}}) {
    lua_getglobal(L, name);
    fyrne::script::LuaResult<fyrne::Any> value = fyrne::script::readAny(L, -1);
    // Popped before the assertions, because a failing ASSERT returns at once and would leave the
    // value on the stack.
    lua_pop(L, 1);
    ASSERT_TRUE(value) << name;
    // The pointer refers into `value`, so it is good only within this pass of the loop. It is null
    // when the script value was converted to something other than an Element.
    const Element* held = value->tryGet<Element>();
    ASSERT_NE(held, nullptr) << name;
    EXPECT_EQ(*held, element) << name;
  }
}

}  // namespace
}  // namespace qeth::app
