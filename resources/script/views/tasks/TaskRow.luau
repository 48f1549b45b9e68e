-- One row of the task side bar (id "taskRow.{variantId}"): the product's name, what the task is
-- doing, its bar, sizes and rate, the error that stopped it, and the buttons its phase offers
-- (pause; resume; retry; cancel; "open" for a finished task). Its "entity" is the product's, so
-- the requests it raises reach the root view as a product card's do. A task stopped by a file
-- in the way opens the conflict dialog over the side bar.
local TaskConflictDialog = require("views/tasks/TaskConflictDialog")
local TaskText = require("views/tasks/TaskText")
local Popup = require("elements/Popup")
local actions = require("util/actions")
local ui = require("util/ui")

local P = Gui.Props
local M = App.Model
local Phase = App.ProductTaskPhase
local Stage = App.ProductTaskStage

local TaskRow = {}

local function setText(element, text)
  element.props = {[P.Text] = text}
  ui.setShown(element, text ~= "")
end

-- Which buttons a task offers, by its phase; none while it cleans up, which can't be paused or
-- cancelled.
local function buttonsFor(task)
  local phase = task.phase
  if phase == Phase.kComplete then
    return {open = true}
  elseif phase == Phase.kError then
    return {retry = true, cancel = true}
  elseif phase == Phase.kSuspended then
    return {resume = true, cancel = true}
  elseif task.stage == Stage.kCleanup then
    return {}
  end
  return {pause = true, cancel = true}
end

local function entityOf(row)
  return row.props:optGet(P.Entity)
end

local function openConflict(row, problem, name)
  local state = row.state
  local path = tostring(problem.relatedPath)
  if state.dialog ~= nil or state.conflictShown == path or not state.host.displayed then
    return
  end
  state.conflictShown = path
  state.dialog = TaskConflictDialog.show(state.host, entityOf(row), name, path, function(answered)
    state.dialog = nil
    if answered then
      state.conflictShown = nil
    end
  end)
end

local function refresh(row, handle)
  local task = handle:get(M.ProductTask)
  if task == nil then
    return
  end
  local state = row.state
  local parts = state.parts
  local installed = handle:get(M.LocalProductVariant)
  local plan = handle:get(M.ProductInstallData)
  local problem = handle:get(M.ProductTaskError)
  local name = installed ~= nil and installed.combinedName or ""
  if installed ~= nil then
    row.props = {[P.Id] = "taskRow." .. tostring(installed.variant.variantId)}
  end
  parts.name.props = {[P.Text] = name}
  parts.label.props = {[P.Text] = TaskText.label(task)}
  setText(parts.sizes, TaskText.sizes(task, plan))
  setText(parts.rate, TaskText.rate(task))
  parts.bar.props = {[P.Width] = string.format("%g%%", TaskText.fraction(task, plan) * 100)}
  setText(parts.error, problem ~= nil and TaskText.error(problem, task) or "")
  local offered = buttonsFor(task)
  for id, button in pairs(state.buttons) do
    ui.setShown(button, offered[id] == true)
  end
  if problem == nil then
    -- Started again (Retry here, on the product's card or in its menu): the same file in the
    -- way asks again.
    state.conflictShown = nil
  elseif TaskText.isConflict(problem) then
    openConflict(row, problem, name)
  end
end

local function run(row, actionType)
  local entity = entityOf(row)
  if entity ~= nil and entity ~= 0 then
    actions.run(actionType(), entity)
  end
end

TaskRow.type = gui.bindElement("TaskRow", function(p)
  p:extend("container")
  p:appendStyle("taskRow")
  local top = ui.box(p.children, "taskRowTop")
  local parts = {}
  parts.name = ui.text(top.children, "", "taskRowName", "taskName")
  local box = ui.box(top.children, "taskRowButtons")
  local line = ui.box(p.children, "taskRowLine")
  parts.label = ui.text(line.children, "", "taskRowLabel", "taskLabel")
  parts.sizes = ui.text(line.children, "", "taskRowDetail", "taskSizes")
  parts.rate = ui.text(line.children, "", "taskRowDetail", "taskRate")
  local track = ui.box(p.children, "taskRowTrack")
  parts.bar = ui.box(track.children, "taskRowFill", "taskBar")
  parts.error = ui.text(p.children, "", "taskRowError", "taskError")

  local buttons = {}
  local function button(id, icon, title, handler)
    local made = ui.iconButton(box.children, id, icon, handler)
    made:appendStyle("taskRowButton")
    made.props = {[P.Title] = title}
    buttons[id] = made
  end
  button("pause", "res:/images/pause.svg", "Pause", function() run(p, App.Actions.PauseProductTask) end)
  button("resume", "res:/images/play.svg", "Resume", function() run(p, App.Actions.StartProductTask) end)
  button("retry", "res:/images/retry.svg", "Retry", function() run(p, App.Actions.StartProductTask) end)
  button("cancel", "res:/images/close.svg", "Cancel", function() run(p, App.Actions.CancelProductTask) end)
  button("open", "res:/images/folder.svg", "Open folder", function()
    buttons.open:dispatchEvent(App.Events.OpenProductFolderEvent:new())
  end)

  p.state.parts = parts
  p.state.buttons = buttons
  for _, recordType in ipairs({M.ProductTask, M.LocalProductVariant, M.ProductInstallData, M.ProductTaskError}) do
    p:attachment(recordType):onChange(function(handle)
      refresh(p, handle)
    end)
  end
end)

-- Makes a row in `slot` for the task of `entity`; its conflict dialogs open over `host`.
function TaskRow.create(slot, entity, host)
  local row = slot:create(TaskRow.type)
  row.state.host = host
  row.props = {[P.Entity] = entity}
  return row
end

-- Scrolls the task side bar of `document` so that the row of the product's task shows, when
-- there is one.
function TaskRow.bringIntoView(document, variantId)
  local row = document:findById("taskRow." .. tostring(variantId))
  if row.valid and row.displayed then
    row:scrollIntoView(false)
  end
end

-- Closes the row's conflict dialog, when one is open, before the row goes.
function TaskRow.release(row)
  local dialog = row.state.dialog
  if dialog ~= nil then
    row.state.dialog = nil
    Popup.close(dialog)
  end
end

return TaskRow
