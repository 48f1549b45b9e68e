-- The product browser's tab bar: "My Products" (id "0") and one tab per partner store below the
-- data root, in the cloud's order, each with the partner's id as its id. A partner tab shows the
-- partner's wide picture when its address is https, else the partner's name. The bar is a radio
-- group: its "value" names the selected tab and the browser links it to the selected partner id.
--
-- Clicks: the own tab selects 0; a connected partner's tab selects its id; an unconnected
-- partner's tab opens the connect dialog and leaves the selection as it is. While the
-- application is not online a partner's tab changes nothing and says why through
-- `bar.state.onOfflineClick(text)`.
--
-- `bar.state.onPartnersChanged`, when set, is called after a partner tab came or went.
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local StateLook = require("elements/StateLook")
local ConnectPopup = require("views/browser/ConnectPopup")

local P = Gui.Props
local E = Gui.Elements

local TabBar = {}

local function showPartner(tab, partner)
  tab.props = {[P.Id] = string.format("%d", partner.id)}
  tab.state.label.props = {[P.Text] = partner.displayName}
  -- Without a picture the tab shows the partner's name.
  local pictured = ui.showPicture(tab.state.picture, partner.horizontalThumbnailUrl)
  ui.setShown(tab.state.label, not pictured)
end

local function selectPartner(id)
  fyrne.storage:set(dataRoot.entity(), App.Model.ProductBrowserViewState.selectedPartnerId, id)
end

local function onTabClicked(bar, tab)
  local partner = tab.state.partner
  if partner == nil then
    selectPartner(0)
  elseif fyrne.storage:get(dataRoot.entity(), App.Model.AppState.status) ~= App.AppStatus.kOnline then
    local say = bar.state.onOfflineClick
    if say ~= nil then
      say("Go online to open " .. fyrne.storage:get(partner, Cloud.Model.Partner).displayName)
    end
  elseif fyrne.storage:has(partner, Cloud.Model.PartnerUserAssociation) then
    selectPartner(fyrne.storage:get(partner, Cloud.Model.Partner.id))
  else
    ConnectPopup.show(bar, partner)
  end
end

TabBar.type = gui.bindElement("TabBar", function(p)
  p:extend("container")
  p:extend("qeth.radioGroup")
  p:useDefaultStyle()
  p.props = {[P.Id] = "tabBar", [P.Entity] = dataRoot.entity()}

  local own = ui.box(p.children, "browserTab", "0")
  ui.text(own.children, "My Products", "browserTabLabel")
  StateLook.follow(own)

  -- The tabs follow the cloud's order after the own tab.
  local arranging = false
  local function arrange()
    if arranging then
      return
    end
    arranging = true
    dataRoot.appendInPartnerOrder(p)
    arranging = false
  end

  p:observe(Cloud.Model.Partner, function(handle)
    local tab = ui.box(p.children, "browserTab")
    tab.state.partner = handle.entity
    tab.state.picture = tab.children:create(E.Img)
    tab.state.picture:appendStyle("browserTabPicture")
    tab.state.label = ui.text(tab.children, "", "browserTabLabel")
    StateLook.follow(tab)
    showPartner(tab, handle:get(Cloud.Model.Partner))
    return tab
  end, function(handle, tab)
    showPartner(tab, handle:get(Cloud.Model.Partner))
  end)
  -- Moving a tab in `arrange` removes and appends it again; only real changes are told.
  local function changed()
    if not arranging then
      arrange()
      local handler = p.state.onPartnersChanged
      if handler ~= nil then
        handler()
      end
    end
  end
  p:onChildAppended(changed)
  p:onChildRemoved(changed)

  p:addListener(Gui.Events.MouseClickEvent, function(ev)
    -- The tab is the bar's child on the way up from the clicked element. The bar is compared
    -- as `ev.current`: an element never equals the prototype object.
    local bar = ev.current
    local tab = ev.target
    while tab.valid and tab.parent ~= bar do
      tab = tab.parent
    end
    if not tab.valid or tab.id == "" then
      return false
    end
    onTabClicked(bar, tab)
    return true
  end)
end)

return TabBar
