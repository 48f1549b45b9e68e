-- The update view (status kUpdateRequired): this version may not go on; names the required
-- version when the service announced one.
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local window = require("util/window")

local P = Gui.Props

local UpdateView = {}

-- The text for the client details of `handle`'s entity.
local function requirement(handle)
  local details = handle:get(Cloud.Model.ClientDetails)
  if details ~= nil and details.mandatoryUpdate and details.isNewerVersion == true and details.latestVersion ~= "" then
    return "Doravin " .. details.latestVersion .. " or newer is required to continue."
  end
  return "A newer version of Doravin is required to continue."
end

UpdateView.type = gui.bindElement("UpdateView", function(p)
  ui.view(p, "updateView")
  local panel = ui.box(p.children, "viewPanel")
  ui.text(panel.children, "Update required", "title")
  local body = ui.text(panel.children, "", {"body", "viewText"}, "updateText")
  local buttons = ui.box(panel.children, "viewButtonRow")
  ui.button(buttons.children, "Quit", nil, function()
    window.quit(p)
  end)

  dataRoot.follow(p, Cloud.Model.ClientDetails, function(handle)
    body.props = {[P.Text] = requirement(handle)}
  end)
end)

return UpdateView
