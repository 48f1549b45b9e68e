-- Opening a product's folder, and finding a product whose folder has moved: the user picks the
-- folder where it lies now; the product is adopted there when the folder holds its files, and
-- otherwise the locate dialog lists what is missing and offers to accept the folder anyway or to
-- forget the product (its files stay on the disk).
local Popup = require("elements/Popup")
local fileUrl = require("util/fileUrl")
local folderDialog = require("util/folderDialog")
local ui = require("util/ui")
local dialogs = require("util/dialogs")
local products = require("util/products")
local issueTexts = require("util/issueTexts")
local actions = require("util/actions")

local I = App.ProductTaskIssue

local LocateFlow = {}

-- The most characters of a folder's path that a notice shows; longer paths lose their middle.
local PATH_LIMIT = 48

-- Issues of a folder that holds the product in part: the user may adopt it all the same.
local ACCEPTABLE = {
  [I.kMissingFile] = true,
  [I.kMissingDirectory] = true,
  [I.kMissingExtractionProtocols] = true,
}


local function locateAt(parent, entity, folder, verify, done)
  local name = products.nameOf(entity)
  local action = App.Actions.LocateLocalProductVariant()
  action.destinationPath = Path(folder)
  action.verifyContents = verify
  actions.runAsync(action, entity, function(result)
    if result.error == nil then
      dialogs.notice(parent, App.AlertBoxKind.kSuccess,
        "Found " .. name .. " in " .. ui.shortenMiddle(products.installPathOf(entity), PATH_LIMIT), done)
      return
    end
    local problem = result.error
    if not products.isTaskError(problem) then
      dialogs.failure(parent, products.errorText(problem), done)
      return
    end
    local texts = {}
    local acceptable = true
    for _, issue in ipairs(issueTexts.list(problem.issues)) do
      texts[#texts + 1] = issueTexts.ofLocateIssue(issue, problem)
      acceptable = acceptable and ACCEPTABLE[issue] == true
    end
    local popup = dialogs.open({
      parent = parent,
      id = "locateDialog",
      title = "Locate " .. name,
      description = "The folder " .. folder .. " does not hold all of " .. name .. ".",
      label = "Accept anyway",
      onConfirm = function()
        locateAt(parent, entity, folder, false, done)
      end,
      onCancel = done,
    })
    local content = popup.state.content.children
    local issueRow = dialogs.row(content, "", "locateIssues")
    issueRow.props = {[Gui.Props.QethErrorHint] = table.concat(texts, "\n")}
    ui.text(content, "Forget removes " .. name .. " from your installed products; its files stay where they are.",
      "muted", "forgetNote")
    dialogs.addButton(popup, "Forget", "forgetButton", function()
      Popup.close(popup)
      actions.runAsync(App.Actions.ForgetLocalProductVariant(), entity, function(forgot)
        if forgot.error ~= nil then
          dialogs.failure(parent, products.errorText(forgot.error), done)
        else
          done()
        end
      end)
    end)
    dialogs.setConfirmEnabled(popup, acceptable)
  end)
end

-- The locate flow for the product: the folder dialog, then the check of the picked folder.
function LocateFlow.locate(parent, entity, done)
  local folder, problem = folderDialog.pick("Locate " .. products.nameOf(entity), products.contentPath())
  if problem ~= nil then
    dialogs.failure(parent, problem, done)
    return
  end
  if folder == nil then
    done()
    return
  end
  locateAt(parent, entity, folder, true, done)
end

-- Opens the product's folder; a folder that is no longer there starts the locate flow, and one
-- that is there but cannot be shown (a link put in its place, a desktop without a file manager)
-- says why.
function LocateFlow.openFolder(parent, entity, done)
  local folder = products.installPathOf(entity)
  if folder ~= "" then
    local open = Gui.Actions.OpenUrl()
    open.url = fileUrl.of(folder)
    local opened = actions.run(open, 0)
    if opened.error == nil then
      done()
      return
    end
    local reason = tostring(opened.error):gsub("^Failed to open URL: ", "")
    if reason ~= "no such folder" then
      dialogs.failure(parent, "The folder " .. ui.shortenMiddle(folder, PATH_LIMIT) .. " cannot be shown: " .. reason, done)
      return
    end
  end
  LocateFlow.locate(parent, entity, done)
end

return LocateFlow
