-- The download dialog: where and how one product is to be downloaded or updated, the folder it
-- will go to, and the problems that stand in the way.
--
-- It opens with the error of a first CreateProductTask run. Every change of a row runs the
-- creation again as a check (without creating the task) and shows its destination and issues.
-- An issue that a flag of the action accepts gets a tick that sets the flag; any other issue
-- is shown as an error hint and keeps the confirm button disabled, as does an unticked issue.
-- Confirm creates the task with the user's choices; Cancel and Escape leave everything as it is.
local Checkbox = require("elements/Checkbox")
local ProductChoices = require("flows/ProductChoices")
local ui = require("util/ui")
local dialogs = require("util/dialogs")
local products = require("util/products")
local issueTexts = require("util/issueTexts")
local actions = require("util/actions")

local P = Gui.Props
local M = App.Model
local I = App.ProductTaskIssue

local DownloadDialog = {}

local issueType = typeInfo(App.ProductTaskIssue)

-- Issues the dialog does not list: the request to confirm the location is why it is open, and
-- an update always goes into the installed folder, which holds the installed version's files.
local function listed(issue, isUpdate)
  return issue ~= I.kMustProvideLocation and not (isUpdate and issue == I.kDestinationPathExistsAndNotEmpty)
end

-- Whether the action record takes the flag (some flags are no fields the scripts can set).
local function settable(flag)
  return pcall(function()
    App.Actions.CreateProductTask()[flag] = true
  end)
end

-- The text of an error that is no ProductTaskError, or the texts of its issues.
function DownloadDialog.describe(problem, destination, isUpdate)
  if not products.isTaskError(problem) then
    return products.errorText(problem)
  end
  local texts = {}
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    if listed(issue, isUpdate) then
      texts[#texts + 1] = issueTexts.ofDownloadIssue(issue, problem, destination)
    end
  end
  return table.concat(texts, "\n")
end

-- Shows the dialog. Options: parent (the shown element that owns it), entity (the product),
-- isUpdate, version (the version asked for, or nil), problem (the first run's error) and
-- done() (called once the dialog has closed and what it started has ended).
function DownloadDialog.show(o)
  local entity = o.entity
  local name = products.nameOf(entity)
  -- An update replaces the installed version's files.
  local choices = ProductChoices.initial(o.isUpdate and App.ExistingFilesPolicy.kOverwrite or App.ExistingFilesPolicy.kStop)
  choices.flags = {ignoreDestinationNotEmpty = o.isUpdate}
  local state = {closed = false, issues = {}}
  local check = actions.latest()

  local function makeAction(createTask)
    local action = App.Actions.CreateProductTask()
    ProductChoices.apply(choices, action, o.isUpdate)
    if o.version ~= nil then
      action.version = o.version
    end
    for flag, on in pairs(choices.flags) do
      if on then
        action[flag] = true
      end
    end
    action.allowDefaults = true
    action.doCreateTask = createTask
    return action
  end

  local popup
  local function finish()
    if state.closed then
      return
    end
    state.closed = true
    check:stop()
  end

  local function confirm()
    finish()
    actions.runAsync(makeAction(true), entity, function(result)
      if result.error == nil then
        o.done()
        return
      end
      dialogs.failure(o.parent, DownloadDialog.describe(result.error, products.pathText(
        fyrne.storage:get(entity, M.ProductInstallData.installPath)), o.isUpdate), o.done)
    end)
  end

  popup = dialogs.open({
    parent = o.parent,
    id = "downloadDialog",
    title = (o.isUpdate and "Update " or "Download ") .. name,
    label = o.isUpdate and "Update" or "Download",
    onConfirm = confirm,
    onCancel = function()
      finish()
      o.done()
    end,
  })
  local content = popup.state.content.children

  if o.isUpdate then
    local installed = fyrne.storage:get(entity, M.LocalProductVariant.versionStr) or ""
    local plan = fyrne.storage:get(entity, M.ProductInstallData.versionStr) or ""
    if plan ~= "" and plan ~= installed then
      ui.text(content, "Update " .. installed .. " -> " .. plan, "body", "updateLine")
    end
  end

  local recheck
  ProductChoices.add(content, {
    choices = choices,
    isUpdate = o.isUpdate,
    chooserLabel = "Choose where " .. name .. " goes",
    onChange = function() recheck() end,
  })

  local destinationRow = dialogs.row(content, "Destination", "destinationRow")
  local destination = ui.text(destinationRow.state.control.children, "", "productDialogPreview", "destinationPath")
  local shortenedNote = ui.text(destinationRow.state.control.children,
    "Names too long for the file system were shortened.", "productDialogPreview", "shortenedNote")
  ui.setShown(shortenedNote, false)
  local issueList = ui.box(content, "productDialogIssues", "issueList")

  local function updateConfirm()
    local enabled = not check:isRunning()
    for _, entry in ipairs(state.issues) do
      if entry.flag == nil or not choices.flags[entry.flag] then
        enabled = false
      end
    end
    dialogs.setConfirmEnabled(popup, enabled)
  end

  -- Shows the plan stored on the product and the issues of `problem` (nil: none).
  local function showProblem(problem)
    local installPath = products.pathText(fyrne.storage:get(entity, M.ProductInstallData.installPath))
    destination.props = {[P.Text] = installPath}
    ui.setShown(shortenedNote, products.hasShortenedName(installPath))
    issueList.children:clear()
    state.issues = {}
    local ticks = {}
    if problem ~= nil and not products.isTaskError(problem) then
      local row = dialogs.row(issueList.children, "", "issue-error")
      row.props = {[P.QethErrorHint] = products.errorText(problem)}
      state.issues[1] = {}
    elseif problem ~= nil then
      for _, issue in ipairs(issueTexts.list(problem.issues)) do
        if listed(issue, o.isUpdate) then
          local text = issueTexts.ofDownloadIssue(issue, problem, installPath)
          local flag = issueTexts.acceptFlag(issue)
          if flag ~= nil and not settable(flag) then
            flag = nil
          end
          local id = "issue-" .. tostring(issueType:getEnumName(issue))
          local row = dialogs.row(issueList.children, "", id)
          if flag ~= nil then
            local tick = row.state.control.children:create(Checkbox)
            tick.props = {[P.Id] = "accept-" .. flag, [P.Text] = text, [P.Value] = choices.flags[flag] == true}
            ticks[#ticks + 1] = {flag = flag, element = tick}
            tick:addListener(Gui.Events.ValueChangeEvent, function()
              choices.flags[flag] = tick.props:get(P.Value) == true
              -- Issues that one flag accepts are ticked together.
              for _, other in ipairs(ticks) do
                if other.flag == flag and other.element ~= tick then
                  other.element.props = {[P.Value] = choices.flags[flag]}
                end
              end
              updateConfirm()
              return true
            end)
          else
            row.props = {[P.QethErrorHint] = text}
          end
          state.issues[#state.issues + 1] = {issue = issue, flag = flag}
        end
      end
    end
    updateConfirm()
  end

  recheck = function()
    if state.closed then
      return
    end
    check:run(makeAction(false), entity, function(result)
      showProblem(result.error)
    end)
    updateConfirm()
  end

  showProblem(o.problem)
  return popup
end

return DownloadDialog
