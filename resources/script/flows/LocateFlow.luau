-- Opening a product's folder, and finding a product whose folder has moved: the user picks the
-- folder where it lies now; the product is adopted there when the folder holds its files, and
-- otherwise the locate dialog lists and counts what is missing and offers another folder (the
-- default), to accept a folder that holds the product in part anyway, or to forget the product
-- (its files stay on the disk).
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

local locateAt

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

-- The note on forgetting and the "Forget" button of a locate dialog: the product is forgotten,
-- its files stay.
local function addForget(popup, parent, entity, done)
  local name = products.nameOf(entity)
  ui.text(popup.state.content.children,
    "Forget removes " .. name .. " from your installed products; its files stay where they are.", "muted",
    "forgetNote")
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
end

-- The lines of the locate dialog for a failed check: how many files are missing, then each
-- issue's text once.
local function issueLines(problem)
  local lines = {}
  local seen = {}
  local function add(text)
    if text ~= "" and not seen[text] then
      seen[text] = true
      lines[#lines + 1] = text
    end
  end
  add(issueTexts.missingCount(problem))
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    add(issueTexts.ofLocateIssue(issue, problem))
  end
  return lines
end

-- Whether the user may adopt the folder without the check: it holds the product in part. A
-- folder with none of its files is no place of the product.
local function acceptable(problem)
  if issueTexts.holdsNone(problem) then
    return false
  end
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    if ACCEPTABLE[issue] ~= true then
      return false
    end
  end
  return true
end

-- The dialog of a folder that failed the check: what is missing, and the choices. Choosing
-- another folder is the default (Return); accepting the folder anyway is offered only for a
-- folder that holds the product in part.
local function showProblem(parent, entity, folder, problem, done)
  local name = products.nameOf(entity)
  local none = issueTexts.holdsNone(problem)
  local popup = dialogs.open({
    parent = parent,
    id = "locateDialog",
    title = "Locate " .. name,
    description = none and ("The folder " .. folder .. " holds none of the files of " .. name .. ".")
      or ("The folder " .. folder .. " does not hold all of " .. name .. "."),
    label = "Choose another folder",
    onConfirm = function()
      LocateFlow.locate(parent, entity, done)
    end,
    onCancel = done,
  })
  local content = popup.state.content.children
  local issueRow = dialogs.row(content, "", "locateIssues")
  issueRow.props = {[Gui.Props.QethErrorHint] = table.concat(issueLines(problem), "\n")}
  addForget(popup, parent, entity, done)
  if acceptable(problem) then
    dialogs.addButton(popup, "Accept anyway", "acceptAnywayButton", function()
      Popup.close(popup)
      locateAt(parent, entity, folder, false, done)
    end)
  end
end

locateAt = function(parent, entity, folder, verify, done)
  local name = products.nameOf(entity)
  local action = App.Actions.LocateLocalProductVariant()
  action.destinationPath = Path(folder)
  action.verifyContents = verify
  actions.runAsync(action, entity, function(result)
    if result.error == nil then
      -- Only a checked folder is "found"; one taken as it is was only accepted.
      local shown = ui.shortenMiddle(products.installPathOf(entity), PATH_LIMIT)
      dialogs.notice(parent, App.AlertBoxKind.kSuccess,
        verify and ("Found " .. name .. " in " .. shown) or ("Accepted " .. shown .. " for " .. name), done)
      return
    end
    local problem = result.error
    if not products.isTaskError(problem) then
      dialogs.failure(parent, products.errorText(problem), done)
      return
    end
    showProblem(parent, entity, folder, problem, done)
  end)
end

-- Says that the product's folder is gone and offers to locate it (the default) or to forget the
-- product.
local function showMissing(parent, entity, folder, done)
  local name = products.nameOf(entity)
  local popup = dialogs.open({
    parent = parent,
    id = "folderMissingDialog",
    title = "Folder missing",
    description = "The folder " .. folder .. " of " .. name .. " is not there any more. Locate it where it lies now.",
    label = "Locate…",
    onConfirm = function()
      LocateFlow.locate(parent, entity, done)
    end,
    onCancel = done,
  })
  addForget(popup, parent, entity, done)
end

-- Opens the product's folder. A folder that is no longer there is said so first, with the way to
-- locate it; one that is there but cannot be shown (a link put in its place, a desktop without a
-- file manager) says why.
function LocateFlow.openFolder(parent, entity, done)
  local folder = products.installPathOf(entity)
  if products.folderMissing(entity) then
    showMissing(parent, entity, folder, done)
    return
  end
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
