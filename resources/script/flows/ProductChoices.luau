-- The rows that the download and the selection dialog share: where the products go ("Location",
-- "locationRow"), how their folders are laid out ("Product Folders", "foldersRow") and what
-- happens to files that exist already ("Existing files", "existingFilesRow"). An update goes
-- into the installed folder, so it shows the last row only.
--
--   local choices = ProductChoices.initial(App.ExistingFilesPolicy.kStop)
--   ProductChoices.add(content, {choices = choices, isUpdate = false,
--     chooserLabel = "Choose where the products go", onChange = recheck})
--   ProductChoices.apply(choices, action, false)
local ComboBox = require("elements/ComboBox")
local DirectoryChooser = require("elements/DirectoryChooser")
local dataRoot = require("util/dataRoot")
local dialogs = require("util/dialogs")
local products = require("util/products")
local ui = require("util/ui")

local P = Gui.Props

local ProductChoices = {}

ProductChoices.type = gui.bindElement("ProductChoices", function(p)
  p:extend("container")
  -- The rows keep the spacing they would have as rows of the dialog's content.
  p:appendStyle("productDialogContent")
  local rows = {
    location = dialogs.row(p.children, "Location", "locationRow"),
    folders = dialogs.row(p.children, "Product Folders", "foldersRow"),
    policy = dialogs.row(p.children, "Existing files", "existingFilesRow"),
  }
  p.state.rows = rows
  p.state.location = rows.location.state.control.children:create(DirectoryChooser)
  p.state.folders = rows.folders.state.control.children:create(ComboBox)
  p.state.policy = rows.policy.state.control.children:create(ComboBox)
end)

-- The choices a dialog opens with: no location of its own (the settings' content folder), the
-- settings' folder structure and the existing-files policy `policy`.
function ProductChoices.initial(policy)
  local settings = fyrne.storage:get(dataRoot.entity(), App.Model.DownloadSettings)
  return {
    location = nil,
    folderStructure = settings ~= nil and settings.defaultFolderStructure or App.ProductFolderStructure.kProduct,
    policy = policy,
  }
end

-- Adds the rows to `slot`. Options: choices (the table the rows show and write), isUpdate,
-- chooserLabel (the title of the folder dialog) and onChange() (runs after a row changed the
-- choices).
function ProductChoices.add(slot, o)
  local element = slot:create(ProductChoices.type)
  local state, choices = element.state, o.choices
  local function follow(control, read)
    control:addListener(Gui.Events.ValueChangeEvent, function()
      read(control)
      o.onChange()
      return true
    end)
  end

  state.location.props = {
    [P.Id] = "locationChooser",
    [P.QethLabel] = o.chooserLabel,
    [P.QethPlaceholderText] = products.contentPath(),
    [P.QethButtonStyle] = "secondary",
  }
  follow(state.location, function(location)
    local value = location.props:optGet(P.Value)
    choices.location = (value ~= nil and tostring(value) ~= "") and tostring(value) or nil
  end)
  -- A combo box over the enumeration `enum` that shows and writes `choices[key]`.
  local function enumChoice(combo, id, enum, key)
    combo.props = {
      [P.Id] = id,
      [P.QethEditorType] = typeInfo(enum).id,
      [P.QethDefaultValue] = choices[key],
    }
    follow(combo, function()
      choices[key] = combo.props:get(P.Value)
    end)
  end
  enumChoice(state.folders, "foldersChoice", App.ProductFolderStructure, "folderStructure")
  enumChoice(state.policy, "existingFilesChoice", App.ExistingFilesPolicy, "policy")
  -- Where an update goes is not the user's choice.
  if o.isUpdate then
    ui.setShown(state.rows.location, false)
    ui.setShown(state.rows.folders, false)
  end
  return element
end

-- Writes the choices and the task kind into a CreateProductTask or CreateProductTasksForSelection
-- action.
function ProductChoices.apply(choices, action, isUpdate)
  action.taskKind = isUpdate and App.ProductTaskKind.kUpdate or App.ProductTaskKind.kDownload
  if not isUpdate then
    if choices.location ~= nil then
      action.customContentPath = Path(choices.location)
    end
    action.folderStructure = choices.folderStructure
  end
  action.existingFilesPolicy = choices.policy
end

return ProductChoices
