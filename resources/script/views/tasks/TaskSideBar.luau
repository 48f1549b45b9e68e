-- The task side bar beside the main view's content: the queue of downloads, updates and
-- clean-ups, one row per task, under a head with "Pause all", "Resume all" and "Clear completed".
-- The side bar opens while a task exists and closes when none is left: a group of the data
-- root's products that have both a task and a local product writes MainViewState.showTasks, and
-- the side bar follows that field.
local TaskRow = require("views/tasks/TaskRow")
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local tween = require("util/tween")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model

local TaskSideBar = {}

-- Opens (border, then the width grows) or closes (the width shrinks, then the border goes) the
-- side bar; `animated` false takes the final state at once.
local function showOpen(sideBar, open, animated)
  local width = ui.number(open and "taskSidebarExpandedWidth" or "taskSidebarCollapsedWidth")
  local function border(value)
    return function()
      sideBar.props = {[P.BorderWidthLeft] = value}
    end
  end
  tween.move(sideBar, P.Width, width, {
    name = "toggle",
    instant = not animated,
    before = open and border(ui.number("borderWidth")) or nil,
    after = (not open) and border(0) or nil,
  })
end

TaskSideBar.type = gui.bindElement("TaskSideBar", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[P.Id] = "taskSideBar"}
  local content = ui.box(p.children, "taskSideBarContent")
  local head = ui.box(content.children, "taskSideBarHead")
  local function headButton(caption, id, actionType)
    ui.button(head.children, caption, "secondary", function()
      -- The actions over every task take no entity.
      actions.run(actionType(), 0)
    end, "taskHeadButton", id)
  end
  headButton("Pause all", "pauseAllTasks", App.Actions.PauseAllProductTasks)
  headButton("Resume all", "resumeAllTasks", App.Actions.ResumeAllProductTasks)
  headButton("Clear completed", "clearCompletedTasks", App.Actions.ClearCompletedProductTasks)
  local scroller = content.children:create(E.Scrollbox)
  scroller:appendStyle("taskListScroller")
  p.state.list = ui.box(scroller.children, "taskList", "taskList")
  p.state.rows = {}

  dataRoot.follow(p, M.MainViewState, function(handle)
    local open = handle:get(M.MainViewState.showTasks) == true
    local state = p.state
    if state.open == open then
      return
    end
    showOpen(p, open, state.open ~= nil)
    state.open = open
  end)
end)

-- Makes a row for every member of the group that has none and drops the rows of the tasks that
-- left it.
local function syncRows(sideBar, group)
  local state = sideBar.state
  local rows = state.rows
  for entity, row in pairs(rows) do
    if not group:contains(entity) then
      TaskRow.release(row)
      row:removeSelf()
      rows[entity] = nil
    end
  end
  for entity in pairs(group) do
    if rows[entity] == nil then
      rows[entity] = TaskRow.create(state.list.children, entity, sideBar)
    end
  end
end

-- Writes showTasks when it differs from whether the group has members.
local function writeShowTasks(group)
  local root = dataRoot.entity()
  local show = not group.empty
  if fyrne.storage:get(root, M.MainViewState.showTasks) ~= show then
    fyrne.storage:set(root, M.MainViewState.showTasks, show)
  end
end

-- Called once by the main view after it made the side bar: starts the group that keeps the rows
-- and showTasks in step with the tasks.
function TaskSideBar.attach(mainView, sideBar)
  local root = dataRoot.entity()
  local group = Group(root, {M.ProductTask, M.LocalProductVariant}, nil)
  sideBar.state.group = group
  group:addChangeListener(function()
    syncRows(sideBar, group)
    writeShowTasks(group)
  end)
  syncRows(sideBar, group)
  writeShowTasks(group)
end

return TaskSideBar
