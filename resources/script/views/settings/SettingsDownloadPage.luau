-- The download page of the settings panel: the content folder and the folder for temporary
-- files (each with the system's default folder as its placeholder and below it why it cannot
-- serve downloads when it cannot), how a product's install
-- folder is named (with an example under the choice built from the content folder in use), and
-- whether every download asks for its location. Each control is linked both ways to its field
-- of the data root's DownloadSettings.
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local Checkbox = require("elements/Checkbox")
local ComboBox = require("elements/ComboBox")
local DirectoryChooser = require("elements/DirectoryChooser")
local actions = require("util/actions")
local issueTexts = require("util/issueTexts")

local P = Gui.Props
local D = App.Model.DownloadSettings

local SettingsDownloadPage = {}

-- The text of the path the action returns; "" when it has none.
local function pathOf(actionType)
  local result = actions.run(actionType(), 0)
  if result.error ~= nil or result.value == nil then
    return ""
  end
  return tostring(result.value)
end

-- A row in `slot` with the label beside the control box; returns the box.
local function row(slot, label)
  local box = ui.box(slot, "settingsRow")
  ui.text(box.children, label, "settingsRowLabel")
  return ui.box(box.children, "settingsRowControl")
end

local function folderChooser(p, slot, label, id, field, placeholder)
  local control = row(slot, label)
  local chooser = control.children:create(DirectoryChooser)
  chooser.props = {
    [P.Id] = id,
    [P.QethLabel] = label,
    [P.QethPlaceholderText] = placeholder,
    [P.QethButtonStyle] = "secondary",
  }
  p:link(field, chooser, P.Value)
  return chooser, control
end

-- The line under a folder chooser's `control` (id `id`) that says why its folder cannot serve
-- (`why()` tells); hidden while it can. Returns the function that shows it anew.
local function problemLine(control, id, why)
  local line = ui.text(control.children, "", "settingsProblem", id)
  local function show()
    local text = why()
    line.props = {[P.Text] = text}
    ui.setShown(line, text ~= "")
  end
  show()
  return show
end

-- "{content folder}/[PRODUCT NAME]" or "{content folder}/[BRAND NAME]/[PRODUCT NAME]".
local function exampleText(structure)
  local folder = pathOf(App.Actions.GetContentPath)
  if structure == App.ProductFolderStructure.kBrandProduct then
    return folder .. "/[BRAND NAME]/[PRODUCT NAME]"
  end
  return folder .. "/[PRODUCT NAME]"
end

SettingsDownloadPage.type = gui.bindElement("SettingsDownloadPage", function(p)
  p:extend("container")
  p:appendStyle("settingsPageBody")
  local root = dataRoot.entity()
  fyrne.storage:getOrAssign(root, D)
  p.props = {[P.Id] = "settingsDownloadPage", [P.Entity] = root}

  local _, contentControl = folderChooser(p, p.children, "Default Content Location", "defaultContentPath",
    D.defaultContentPath, pathOf(App.Actions.GetSystemDefaultContentPath))
  local showContentProblem = problemLine(contentControl, "contentPathProblem", issueTexts.contentPathProblem)
  local _, tempControl = folderChooser(p, p.children, "Temporary files", "tempPath", D.defaultTempPath,
    pathOf(App.Actions.GetSystemDefaultTempPath))
  p:link(D.defaultTempPath, problemLine(tempControl, "tempPathProblem", issueTexts.tempPathProblem))

  local foldersRow = row(p.children, "Product Folders")
  local folders = foldersRow.children:create(ComboBox)
  folders.props = {
    [P.Id] = "productFolders",
    [P.QethEditorType] = typeInfo(App.ProductFolderStructure).id,
  }
  p:link(D.defaultFolderStructure, folders, P.Value)
  local example = ui.text(foldersRow.children, "", "settingsHint", "productFoldersExample")

  local ask = p.children:create(Checkbox)
  ask.props = {[P.Id] = "alwaysCustomizeLocation", [P.Text] = "Always customize Location"}
  p:link(D.alwaysAskForLocation, ask, P.Value)

  -- The example follows the choice and the content folder. A field has one handler: the content
  -- folder's shows the example and the folder's problem.
  local function showExample()
    example.props = {[P.Text] = exampleText(fyrne.storage:get(root, D.defaultFolderStructure))}
  end
  p:link(D.defaultFolderStructure, showExample)
  p:link(D.defaultContentPath, function()
    showExample()
    showContentProblem()
  end)
end)

return SettingsDownloadPage
