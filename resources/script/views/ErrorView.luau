-- The error view (status kUnstable): the stored error's details, the log folder (which holds
-- "error.jsonl") and the way out.
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local errors = require("util/errors")
local fileUrl = require("util/fileUrl")
local ui = require("util/ui")
local window = require("util/window")

local P = Gui.Props

local ErrorView = {}

local kRecords = {Common.Model.InternalError, Common.Model.BackendError}
local logger = Logger("app")

local function openLogFolder()
  local result = actions.run(App.Actions.GetLogPath(), 0)
  local folder = result.value
  if folder == nil or not folder.valid then
    logger:warn("Cannot open the log folder: its place is unknown")
    return
  end
  local open = Gui.Actions.OpenUrl()
  open.url = fileUrl.of(tostring(folder))
  local opened = actions.run(open, 0)
  if opened.error ~= nil then
    logger:warn("Cannot open the log folder: " .. tostring(opened.error))
  end
end

ErrorView.type = gui.bindElement("ErrorView", function(p)
  ui.view(p, "errorView")
  local panel = ui.box(p.children, "viewPanel")
  ui.text(panel.children, "Something went wrong", "title")
  local details = ui.text(panel.children, "", {"muted", "viewText"}, "errorText")
  local buttons = ui.box(panel.children, "viewButtonRow")
  ui.button(buttons.children, "Open log folder", "secondary", openLogFolder)
  ui.button(buttons.children, "Quit", nil, function()
    window.quit(p)
  end)

  local function update(handle)
    details.props = {[P.Text] = errors.latestDetails(handle, kRecords) or ""}
  end
  for _, record in ipairs(kRecords) do
    dataRoot.follow(p, record, update)
  end
end)

return ErrorView
