-- The native folder dialog of the flows and the folder chooser: the folder the user picks, or
-- why the dialog could not open, in words that say what to do.
local products = require("util/products")
local actions = require("util/actions")

local logger = Logger("app")

local folderDialog = {}

-- What the user reads when the dialog did not open, from the dialog's error text.
function folderDialog.failureText(errorText)
  if errorText:find("driver unsupported", 1, true) ~= nil then
    return "The folder chooser cannot open: no folder chooser is installed. Install zenity, or "
      .. "xdg-desktop-portal with a backend such as xdg-desktop-portal-gtk, then try again."
  end
  return "The folder chooser cannot open: " .. errorText
end

-- Shows the dialog with the title and the start folder (text; "" for none). Answers the picked
-- folder as text, or nil and nothing when the user cancelled it, or nil and the failure text.
function folderDialog.pick(title, start)
  local dialog = Gui.Actions.ShowNativeFolderDialog()
  if title ~= nil and title ~= "" then
    dialog.title = title
  end
  if start ~= nil and start ~= "" then
    dialog.initialPath = Path(start)
  end
  local result = actions.run(dialog, 0)
  if result.error ~= nil then
    local text = products.errorText(result.error)
    logger:warn("The folder dialog failed: " .. text)
    return nil, folderDialog.failureText(text)
  end
  local folder = products.pathText(result.value)
  if folder == "" then
    return nil
  end
  return folder
end

return folderDialog
