-- The connection view (status kConnectionError): the service cannot be reached, or answered with
-- an error status; the stored network or back-end error says which and why. "Try again" signs in
-- anew, "Work offline" goes on without the service.
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local errors = require("util/errors")
local ui = require("util/ui")

local P = Gui.Props

local ConnectionView = {}

local kRecords = {Common.Model.NetworkError, Common.Model.BackendError}

ConnectionView.type = gui.bindElement("ConnectionView", function(p)
  ui.view(p, "connectionView")
  local panel = ui.box(p.children, "viewPanel")
  local title = ui.text(panel.children, "Cannot reach the Doravin service", "title", "connectionTitle")
  local reason = ui.text(panel.children, "", {"muted", "viewText"}, "connectionErrorText")
  local buttons = ui.box(panel.children, "viewButtonRow")
  ui.button(buttons.children, "Try again", nil, function()
    actions.run(App.Actions.LoginAndSync())
  end)
  ui.button(buttons.children, "Work offline", "secondary", function()
    actions.run(App.Actions.SwitchToOfflineMode())
  end)

  local function update(handle)
    local record, recordType = errors.latest(handle.entity, kRecords)
    local status = record ~= nil and errors.httpStatus(record, recordType) or 0
    local details = errors.latestDetails(handle, kRecords) or ""
    if status > 0 then
      -- The service answered: its status says it; its body (often a page of markup) does not.
      title.props = {[P.Text] = "The Doravin service answered HTTP " .. status}
      details = ""
    else
      title.props = {[P.Text] = "Cannot reach the Doravin service"}
      local cause, advice = errors.serviceCause(record, recordType)
      -- A request that hung says which of its time limits ended it.
      if advice == "later" then
        details = cause:gsub("^%l", string.upper) .. "."
      end
    end
    reason.props = {[P.Text] = details}
    ui.setShown(reason, details ~= "")
  end
  for _, record in ipairs(kRecords) do
    dataRoot.follow(p, record, update)
  end
end)

return ConnectionView
