-- The one way the scripts run the application's actions: `run` on the main thread, waiting for
-- the result; `runAsync` on the worker queue, with a listener for the end.
--   actions.run(App.Actions.Logout())
--   local open = Gui.Actions.OpenUrl()
--   open.url = address
--   actions.run(open, 0)
local dataRoot = require("util/dataRoot")

local actions = {}

-- Runs the action record on `entity` (the data root when nil); its result table (`value` or
-- `error`).
function actions.run(action, entity)
  return fyrne.actionRunner:run(action, entity or dataRoot.entity())
end

-- Handles of the actions that run now: a handle dropped by the scripts would take its listener
-- with it.
local running = {}

-- Starts the action on the worker queue and calls `finished(result)` once it has ended (the
-- result table: `value` or `error`); a cancelled run calls nothing. The handle, or nil when the
-- action could not be queued (then `finished` gets the queue's error at once). `entity` is 0
-- when nil.
function actions.runAsync(action, entity, finished)
  local queued = fyrne.actionRunner:runAsync(action, entity or 0)
  if queued.error ~= nil then
    finished({error = queued.error})
    return nil
  end
  local handle = queued.value
  running[handle] = true
  handle:addChangeListener(function()
    if not handle.isFinished then
      return
    end
    running[handle] = nil
    if not handle.isCanceled then
      finished(handle.result or {})
    end
  end)
  return handle
end

-- Cancels a run that actions.runAsync started; nothing for nil.
function actions.cancel(handle)
  if handle ~= nil and handle ~= true then
    running[handle] = nil
    handle:cancel()
  end
end

-- Worker runs of which only the latest counts, as a dialog's check of what the user chose:
-- each `run` cancels the one before, `finished` is called for the latest only, and after `stop`
-- nothing runs or finishes any more.
local Latest = {}
Latest.__index = Latest

function actions.latest()
  return setmetatable({round = 0, handle = nil, stopped = false}, Latest)
end

function Latest:run(action, entity, finished)
  if self.stopped then
    return
  end
  actions.cancel(self.handle)
  self.round = self.round + 1
  local round = self.round
  -- A run that could not be queued has finished before runAsync returns.
  self.handle = true
  local handle = actions.runAsync(action, entity, function(result)
    if self.round ~= round or self.stopped then
      return
    end
    self.handle = nil
    finished(result)
  end)
  if self.handle ~= nil then
    self.handle = handle
  end
end

-- Whether the latest run has not finished yet.
function Latest:isRunning()
  return self.handle ~= nil
end

function Latest:stop()
  self.stopped = true
  actions.cancel(self.handle)
  self.handle = nil
end

return actions
