-- Downloading or updating the selected products: a check of the whole selection with its
-- progress, then the selection dialog with one entry per checked product (its name, its install
-- folder and what stands in its way) and the rows that apply to all. Confirm leaves out the
-- products that cannot start and creates the tasks of the others.
local ProductChoices = require("flows/ProductChoices")
local ProgressPopup = require("elements/ProgressPopup")
local ui = require("util/ui")
local dataRoot = require("util/dataRoot")
local dialogs = require("util/dialogs")
local products = require("util/products")
local issueTexts = require("util/issueTexts")
local actions = require("util/actions")

local P = Gui.Props
local M = App.Model

local SelectionDialog = {}

local kPollSeconds = 0.1

-- The texts of the issues of a selection's error, one a line.
local function describe(problem)
  if not products.isTaskError(problem) then
    return products.errorText(problem)
  end
  local texts = {}
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    if issue ~= App.ProductTaskIssue.kMustProvideLocation then
      texts[#texts + 1] = issueTexts.ofResult({issues = {issue}, canStart = false})
    end
  end
  return table.concat(texts, "\n")
end

-- The selected products that carry a preparation result, in the storage's order.
local function checkedProducts()
  local found = {}
  local root = dataRoot.entity()
  for entity in pairs(fyrne.storage:view(root, M.ProductTaskPreparationResult)) do
    if fyrne.storage:has(entity, M.ProductSelectedTag) then
      found[#found + 1] = entity
    end
  end
  return found
end

-- Runs the selection flow. Options: parent (the shown element that owns the dialogs),
-- isUpdate, done().
function SelectionDialog.run(o)
  local root = dataRoot.entity()
  local choices = ProductChoices.initial(App.ExistingFilesPolicy.kStop)

  local function makeAction(createTasks)
    local action = App.Actions.CreateProductTasksForSelection()
    ProductChoices.apply(choices, action, o.isUpdate)
    action.allowDefaults = true
    action.doCreateTasks = createTasks
    if createTasks then
      action.ignoreInsufficientSpace = true
      action.ignoreDestinationNotEmpty = true
      action.ignoreDifferentBundlePath = true
    end
    return action
  end

  local state = {closed = false}
  local check = actions.latest()
  local popup, entries

  -- Fills the entries from the products' results; the confirm button needs one that can start.
  local function showEntries()
    entries.children:clear()
    local startable = 0
    for _, entity in ipairs(checkedProducts()) do
      local result = fyrne.storage:get(entity, M.ProductTaskPreparationResult)
      local id = fyrne.storage:get(entity, M.ProductVariant.variantId)
      local entry = ui.box(entries.children, "productDialogEntry", "entry-" .. tostring(id))
      ui.text(entry.children, products.nameOf(entity), "productDialogEntryName", "entryName")
      ui.text(entry.children, products.pathText(fyrne.storage:get(entity, M.ProductInstallData.installPath)),
        "productDialogEntryPath", "entryPath")
      local text = issueTexts.ofResult(result)
      local issue = ui.text(entry.children, text, "productDialogHint", "entryIssue")
      ui.setShown(issue, text ~= "")
      if result ~= nil and result.canStart then
        startable = startable + 1
      end
    end
    dialogs.setConfirmEnabled(popup, not check:isRunning() and startable > 0)
  end

  -- Checks the selection again with the rows' choices and shows the new results.
  local function recheck()
    dialogs.setConfirmEnabled(popup, false)
    check:run(makeAction(false), root, showEntries)
  end

  local function finish()
    state.closed = true
    check:stop()
  end

  local function confirm()
    finish()
    -- A product that cannot start would hold back all others: it leaves the selection.
    for _, entity in ipairs(checkedProducts()) do
      local result = fyrne.storage:get(entity, M.ProductTaskPreparationResult)
      if result == nil or not result.canStart then
        fyrne.storage:remove(entity, M.ProductSelectedTag)
      end
    end
    actions.runAsync(makeAction(true), root, function(result)
      if result.error == nil then
        o.done()
      else
        dialogs.failure(o.parent, describe(result.error), o.done)
      end
    end)
  end

  local function showDialog()
    popup = dialogs.open({
      parent = o.parent,
      id = "selectionDialog",
      title = o.isUpdate and "Update selected products" or "Download selected products",
      label = o.isUpdate and "Update" or "Download",
      onConfirm = confirm,
      onCancel = function()
        finish()
        o.done()
      end,
    })
    local content = popup.state.content.children
    entries = ui.box(content, "productDialogEntries", "selectionEntries")

    ProductChoices.add(content, {
      choices = choices,
      isUpdate = o.isUpdate,
      chooserLabel = "Choose where the products go",
      onChange = recheck,
    })
    showEntries()
  end

  -- The first check, with its progress.
  local progress
  local handle
  local function poll()
    if handle == nil or progress == nil or not progress.valid then
      return
    end
    progress.props = {[P.QethProgress] = handle.progress}
    progress.props:sequence("poll"):delay(kPollSeconds):call(poll)
  end
  progress = ProgressPopup.show({
    parent = o.parent,
    title = "Checking the selected products",
    onCancel = function()
      state.closed = true
      actions.cancel(handle)
      o.done()
    end,
  })
  handle = actions.runAsync(makeAction(false), root, function(result)
    ProgressPopup.close(progress)
    progress = nil
    if state.closed then
      return
    end
    if result.error ~= nil and not products.isTaskError(result.error) then
      dialogs.failure(o.parent, products.errorText(result.error), o.done)
    elseif #checkedProducts() == 0 then
      dialogs.notice(o.parent, App.AlertBoxKind.kNeutral,
        o.isUpdate and "None of the selected products can be updated" or "None of the selected products can be downloaded",
        o.done)
    else
      showDialog()
    end
  end)
  poll()
end

return SelectionDialog
