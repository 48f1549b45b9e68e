-- The start view: the product name, a spinner and a line that says what the start is doing.
local ui = require("util/ui")

local P = Gui.Props
local S = App.AppStatus

local StartView = {}

local kLines = {
  [S.kStartup] = "Starting...",
  [S.kStartupDataImport] = "Importing data...",
  [S.kStartupConnect] = "Signing in...",
}

StartView.type = gui.bindElement("StartView", function(p)
  ui.view(p, "startView")
  p:appendStyle("viewGroup")
  ui.text(p.children, "Doravin", "productName", "productName")
  ui.spinner(p.children)
  ui.text(p.children, "", "muted", "startStatus")
end)

function StartView.setStatus(view, status)
  local line = view.children:findById("startStatus", true)
  if line ~= nil then
    line.props = {[P.Text] = kLines[status] or ""}
  end
end

return StartView
