-- The settings panel under the main view's top bar: the side bar with the three pages on the left
-- (a radio group linked to SettingsViewState.category; the entries' ids are the category
-- numbers), and beside it the title and the page of the chosen category, made anew with its
-- scroll box whenever the category changes. The cogwheel of the top bar opens and closes it through
-- MainViewState.showSettings, which SettingsPanel.attach follows.
local dataRoot = require("util/dataRoot")
local tween = require("util/tween")
local ui = require("util/ui")
local StateLook = require("elements/StateLook")
local SettingsDownloadPage = require("views/settings/SettingsDownloadPage")
local SettingsAccountPage = require("views/settings/SettingsAccountPage")
local SettingsPrivacyPage = require("views/settings/SettingsPrivacyPage")

local P = Gui.Props
local C = App.SettingsCategory
local kCategory = App.Model.SettingsViewState.category

local SettingsPanel = {}

-- The pages in the side bar's order.
local kPages = {
  {value = C.kDownload, text = "Download", icon = "res:/images/hdd.svg", title = "Download Settings",
    page = SettingsDownloadPage},
  {value = C.kAccount, text = "Account", icon = "res:/images/account.svg", title = "Account",
    page = SettingsAccountPage},
  {value = C.kPrivacy, text = "Privacy", icon = "res:/images/connect.svg", title = "Privacy",
    page = SettingsPrivacyPage},
}

local function pageOf(category)
  for _, entry in ipairs(kPages) do
    if entry.value == category then
      return entry
    end
  end
  return kPages[1]
end

-- The side bar: a click on an entry sets the group's value and tells the link, which writes the
-- category.
local function buildSideBar(p, slot)
  local group = slot:create(function(o)
    o:extend("container")
    o:extend("qeth.radioGroup")
    o:appendStyle("settingsSideBar")
    o.props = {[P.Id] = "settingsCategory"}
    for _, entry in ipairs(kPages) do
      local element = ui.box(o.children, "settingsSideBarEntry", string.format("%d", entry.value))
      local icon = element.children:create(Gui.Elements.Svg)
      icon:appendStyle("settingsSideBarIcon")
      icon.props = {[P.Path] = Path(entry.icon)}
      ui.text(element.children, entry.text, "settingsSideBarText")
      element.state.entry = entry
      StateLook.follow(element)
    end
    o:addListener(Gui.Events.MouseClickEvent, function(ev)
      local element = ev.target
      while element.valid and element.parent ~= ev.current do
        element = element.parent
      end
      if not element.valid or element.state.entry == nil then
        return false
      end
      if ev.current.props:get(P.Value) ~= element.id then
        ev.current.props = {[P.Value] = element.id}
        ev.current:dispatchEvent(Gui.Events.ValueChangeEvent)
      end
      return true
    end)
  end)
  p:link(kCategory, group, P.Value)
  return group
end

SettingsPanel.type = gui.bindElement("SettingsPanel", function(p)
  p:extend("container")
  p:useDefaultStyle()
  local root = dataRoot.entity()
  fyrne.storage:getOrAssign(root, App.Model.SettingsViewState)
  p.props = {[P.Id] = "settingsPanel", [P.Entity] = root}
  buildSideBar(p, p.children)
  local content = ui.box(p.children, "settingsContent")
  local title = ui.text(content.children, "", "settingsTitle", "settingsTitle")

  -- Each page comes in a scroll box of its own, so that it opens at its top rather than at the
  -- offset the page before was scrolled to; the panel opened again makes its page anew for the
  -- same reason (SettingsPanel.attach).
  local function showPage(category)
    local entry = pageOf(category)
    title.props = {[P.Text] = entry.title}
    if p.state.scroller ~= nil then
      p.state.scroller:removeSelf()
    end
    local scroller = content.children:create(Gui.Elements.Scrollbox)
    scroller:appendStyle("settingsPageScroller")
    local body = ui.box(scroller.children, "settingsPage")
    p.state.scroller = scroller
    p.state.page = body.children:create(entry.page.type)
  end
  p.state.showPage = function()
    showPage(fyrne.storage:get(root, kCategory))
  end
  p:link(kCategory, function(handle)
    showPage(handle:get(kCategory))
  end)
end)

-- Called once by the main view after it made the panel: the panel follows
-- MainViewState.showSettings. Opening shows it and grows its height to "settingsExpandedHeight";
-- closing shrinks it to 0 and then hides it. The first update places it without animation; a
-- later opening shows the page at its top.
function SettingsPanel.attach(mainView, panel)
  local attachment = mainView:attachment(App.Model.MainViewState)
  attachment:connect(dataRoot.entity())
  local shown = nil  -- nil until the first update placed the panel
  attachment:onChange(App.Model.MainViewState.showSettings, function(handle)
    local open = handle:get(App.Model.MainViewState.showSettings) == true
    if open == shown then
      return
    end
    local instant = shown == nil
    shown = open
    if open then
      tween.move(panel, P.Height, ui.number("settingsExpandedHeight"), {
        instant = instant,
        before = function()
          if not instant then
            panel.state.showPage()
          end
          ui.setShown(panel, true)
        end,
      })
    else
      tween.move(panel, P.Height, 0, {
        instant = instant,
        after = function()
          ui.setShown(panel, false)
        end,
      })
    end
  end)
end

return SettingsPanel
