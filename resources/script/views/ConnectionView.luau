-- The connection view (status kConnectionError): the service cannot be reached; the stored
-- network or back-end error says why when there is one. "Try again" signs in anew, "Work
-- offline" goes on without the service.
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
  ui.text(panel.children, "Cannot reach the Doravin service", "title")
  local reason = ui.text(panel.children, "", {"muted", "viewText"}, "connectionErrorText")
  local buttons = ui.box(panel.children, "viewButtonRow")
  ui.button(buttons.children, "Try again", nil, function()
    actions.run(App.Actions.LoginAndSync())
  end)
  ui.button(buttons.children, "Work offline", "secondary", function()
    actions.run(App.Actions.SwitchToOfflineMode())
  end)

  local function update(handle)
    local details = errors.latestDetails(handle, kRecords) or ""
    reason.props = {[P.Text] = details}
    ui.setShown(reason, details ~= "")
  end
  for _, record in ipairs(kRecords) do
    dataRoot.follow(p, record, update)
  end
end)

return ConnectionView
