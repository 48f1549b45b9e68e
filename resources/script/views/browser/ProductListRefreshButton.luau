-- ProductListRefreshButton: runs `SyncCatalog` on its entity (a catalog entity) when clicked.
-- While the catalog's sync is pending or active it is disabled and shows a turning spinner and
-- the sync label ("Updating..." or "Updating {processed} of {total}..."); otherwise only its
-- caption. `ProductListRefreshButton.hides(button, element)` names an element (the product
-- count) that is hidden while the sync runs; `ProductListRefreshButton.reports(button, element)`
-- names a text element that says why the last sync failed. While the application is not online
-- a click only looks at the install folders, and the element says that going online refreshes;
-- `ProductListRefreshButton.sayOffline(button, text)` shows another such reason there. Either
-- goes when the application is online.
local dataRoot = require("util/dataRoot")
local Spinner = require("elements/Spinner")
local StateLook = require("elements/StateLook")
local actions = require("util/actions")
local errors = require("util/errors")
local products = require("util/products")
local text = require("util/ProductCardText")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements
local Phase = App.CatalogSyncPhase

local ProductListRefreshButton = {}

local function isRunning(sync)
  return sync ~= nil and (sync.phase == Phase.kPending or sync.phase == Phase.kActive)
end

local kRecords = {Common.Model.NetworkError, Common.Model.BackendError}
local ADVICE = {
  connection = " Check the connection and press Refresh again.",
  later = " Press Refresh again later.",
}

-- Why the catalog's last sync failed, in plain words with what to do next, from the failed
-- request's record the sync left on the catalog's entity; nil when it did not fail.
local function failureText(sync, entity)
  if sync == nil or (sync.phase ~= Phase.kNetworkError and sync.phase ~= Phase.kUnknownError) then
    return nil
  end
  local record, recordType = nil, nil
  if entity ~= nil then
    record, recordType = errors.latest(entity, kRecords)
  end
  -- A failure of another kind than a request's (an answer that could not be read) says so.
  if sync.phase == Phase.kUnknownError and (record == nil or errors.httpStatus(record, recordType) == 0) then
    return "Refresh failed: the service could not send the catalog. Press Refresh again later."
  end
  local cause, advice = errors.serviceCause(record, recordType)
  return "Refresh failed: " .. cause .. "." .. (ADVICE[advice] or "")
end

local function show(button, sync)
  local state = button.state
  state.sync = sync
  if state.problem ~= nil then
    local offline = state.offlineText
    local shown = offline or failureText(sync, button.props:optGet(P.Entity))
    state.problem.props = {[P.Text] = shown or ""}
    -- A reason to go online is no failure: it reads as a hint.
    if offline ~= nil then
      state.problem:appendStyle("listSyncHint")
    else
      state.problem:removeStyle("listSyncHint")
    end
    ui.setShown(state.problem, shown ~= nil)
  end
  local running = isRunning(sync)
  state.running = running
  button.props = {[P.Disabled] = running}
  ui.setShown(state.caption, not running)
  ui.setShown(state.label, running)
  ui.setShown(state.spinner, running)
  if running then
    state.label.props = {[P.Text] = text.refreshLabel(sync)}
  end
  if state.hidden ~= nil then
    ui.setShown(state.hidden, not running)
  end
end

ProductListRefreshButton.type = gui.bindElement("ProductListRefreshButton", function(p)
  p:extend("container")
  p:extend("button")
  p:useDefaultStyle()
  p:appendStyle("secondary")
  p.props = {[P.TabIndex] = 0, [P.Id] = "refreshButton"}
  local spinner = p.children:create(Spinner)
  spinner:appendStyle("ProductListRefreshSpinner")
  spinner.props = {[P.Id] = "refreshSpinner"}
  local label = ui.text(p.children, "", "ButtonCaption", "refreshLabel")
  local caption = ui.text(p.children, "Refresh", "ButtonCaption")
  p.state.spinner = spinner
  p.state.label = label
  p.state.caption = caption
  StateLook.follow(p)

  p:attachment(App.Model.CatalogSyncState):onChange(function(handle)
    show(p, handle:get(App.Model.CatalogSyncState))
  end)
  dataRoot.follow(p, App.Model.AppState, function(handle)
    p.state.online = handle:get(App.Model.AppState.status) == App.AppStatus.kOnline
    if p.state.online and p.state.offlineText ~= nil then
      p.state.offlineText = nil
      show(p, p.state.sync)
    end
  end)
  p:addListener(Gui.Events.MouseClickEvent, function()
    local entity = p.props:optGet(P.Entity)
    if entity ~= nil and not p.state.running then
      -- A refresh looks at the install folders as well, even when the cloud cannot be reached.
      products.checkFolders()
      if p.state.online then
        actions.run(App.Actions.SyncCatalog(), entity)
      else
        ProductListRefreshButton.sayOffline(p, "Go online to refresh the catalog")
      end
    end
    return true
  end)
  show(p, nil)
end)

function ProductListRefreshButton.reports(button, element)
  button.state.problem = element
  show(button, button.state.sync)
end

function ProductListRefreshButton.sayOffline(button, text)
  button.state.offlineText = text
  show(button, button.state.sync)
end

function ProductListRefreshButton.hides(button, element)
  button.state.hidden = element
  ui.setShown(element, not button.state.running)
end

return ProductListRefreshButton
