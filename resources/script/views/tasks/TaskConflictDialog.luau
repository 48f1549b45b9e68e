-- The file conflict dialog (id "taskConflictDialog") of a task whose extraction met a file of its
-- own in the way: it names the file and lets the user overwrite or skip it. With "Apply to all"
-- ticked the choice becomes the task's policy for every file; otherwise it is recorded for this
-- one file. Either way the task starts again.
local Checkbox = require("elements/Checkbox")
local Popup = require("elements/Popup")
local actions = require("util/actions")
local dialogs = require("util/dialogs")
local ui = require("util/ui")

local P = Gui.Props
local M = App.Model
local Policy = App.ExistingFilesPolicy

local TaskConflictDialog = {}

-- Records the decision on the task of `entity` and starts the task again.
function TaskConflictDialog.decide(entity, path, policy, applyToAll)
  if applyToAll then
    fyrne.storage:set(entity, M.ProductTask.existingFilesPolicy, policy)
  else
    local action = App.Actions.SetConflictResolutionPolicyForFile()
    action.filePath = path
    action.policy = policy
    actions.run(action, entity)
  end
  actions.run(App.Actions.StartProductTask(), entity)
end

-- Opens the dialog over `parent` for the task of `entity` and the conflicting file `path` (the
-- text of the error's relatedPath). `closed(answered)` runs when the dialog has gone.
function TaskConflictDialog.show(parent, entity, name, path, closed)
  local applyToAll
  local function answer(policy)
    TaskConflictDialog.decide(entity, path, policy, applyToAll.props:get(P.Value) == true)
    closed(true)
  end
  local popup = dialogs.open({
    parent = parent,
    id = "taskConflictDialog",
    title = "File conflict in " .. name,
    description = "This file exists already and differs from the product's file:",
    label = "Overwrite",
    onConfirm = function()
      answer(Policy.kOverwrite)
    end,
    onCancel = function()
      closed(false)
    end,
  })
  local content = popup.state.content
  ui.text(content.children, path, "taskConflictPath", "conflictPath")
  applyToAll = content.children:create(Checkbox)
  applyToAll.props = {[P.Id] = "applyToAll", [P.Text] = "Apply to all", [P.Value] = false}
  dialogs.addButton(popup, "Skip", "skipButton", function()
    -- Closing without an answer keeps onCancel from running; the choice ends the dialog here.
    Popup.close(popup)
    answer(Policy.kSkip)
  end)
  return popup
end

return TaskConflictDialog
