-- The account page of the settings panel: "Signed in" with "Log Out" beside it while the
-- application is online (the button asks the root view for the logout flow), then one row per
-- partner store of the catalog ("Connected", or a "Connect" button that opens the connect dialog,
-- disabled while offline).
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local ConnectPopup = require("views/browser/ConnectPopup")

local P = Gui.Props

local SettingsAccountPage = {}

-- A store's row: its name and whether the user's account is connected to it; the row follows
-- the partner's user association as it comes and goes.
local StoreRow = gui.bindElement("SettingsStoreRow", function(p)
  p:extend("container")
  p:appendStyle("settingsStoreRow")
  local name = ui.text(p.children, "", "settingsStoreName", "storeName")
  local connected = ui.text(p.children, "Connected", "settingsStoreConnected", "storeConnected")
  local connect
  connect = ui.button(p.children, "Connect", "secondary", function()
    local partner = p.state.partner
    if partner ~= nil then
      ConnectPopup.show(connect, partner)
    end
  end, "settingsStoreButton")
  connect.props = {[P.Id] = "storeConnect"}
  -- Connecting asks the service for the store's address: offline the button is disabled and
  -- says so beside it.
  local offline = ui.text(p.children, "Go online to connect", "settingsHint", "storeConnectOffline")
  local isConnected = false
  local online = false
  local function show()
    ui.setShown(connected, isConnected)
    ui.setShown(connect, not isConnected)
    ui.setShown(offline, not isConnected and not online)
    connect.props = {[P.Disabled] = not online}
    connect:invalidateState()
  end
  p.state.name = name
  p.state.showConnected = function(value)
    isConnected = value
    show()
  end
  local association = p:attachment(Cloud.Model.PartnerUserAssociation)
  association:onChange(function(handle)
    p.state.showConnected(handle:get(Cloud.Model.PartnerUserAssociation) ~= nil)
  end)
  association:connect(P.Entity)
  dataRoot.follow(p, App.Model.AppState, function(handle)
    online = handle:get(App.Model.AppState.status) == App.AppStatus.kOnline
    show()
  end)
end)

local function showPartner(row, entity, partner)
  row.props = {[P.Id] = string.format("settingsStore.%d", partner.id)}
  row.state.name.props = {[P.Text] = partner.displayName}
  row.state.showConnected(fyrne.storage:has(entity, Cloud.Model.PartnerUserAssociation))
end

SettingsAccountPage.type = gui.bindElement("SettingsAccountPage", function(p)
  p:extend("container")
  p:appendStyle("settingsPageBody")
  local root = dataRoot.entity()
  p.props = {[P.Id] = "settingsAccountPage", [P.Entity] = root}

  -- "Signed in" and "Log Out" share the first row, so that the button stays whole where the
  -- panel has room for a few rows only.
  local account = p.children:create(function(o)
    o:extend("container")
    o:appendStyle("settingsRow")
  end)
  local signedIn = ui.text(account.children, "Signed in", "body", "signedIn")
  local logOut
  logOut = ui.button(account.children, "Log Out", "danger", function()
    logOut:dispatchEvent(App.Events.RequestLogoutEvent)
  end, "settingsLogOut")
  logOut.props = {[P.Id] = "logOut"}
  -- The stores in their own box, so that rows that come later stay in it.
  p.children:create(function(o)
    o:extend("container")
    o:appendStyle("settingsStores")
    o.props = {[P.Id] = "settingsStores", [P.Entity] = root}
    o:observe(Cloud.Model.Partner, function(handle)
      local row = o.children:create(StoreRow)
      row.state.partner = handle.entity
      row.props = {[P.Entity] = handle.entity}
      showPartner(row, handle.entity, handle:get(Cloud.Model.Partner))
      return row
    end, function(handle, row)
      showPartner(row, handle.entity, handle:get(Cloud.Model.Partner))
    end)
  end)

  dataRoot.follow(p, App.Model.AppState, function(handle)
    local online = handle:get(App.Model.AppState.status) == App.AppStatus.kOnline
    ui.setShown(account, online)
    ui.setShown(signedIn, online)
    ui.setShown(logOut, online)
  end)
end)

return SettingsAccountPage
