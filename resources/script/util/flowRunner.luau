-- The flows of the user interface (sign-in, and later download, locate, asset browser, sign-out)
-- run one at a time. The root view owns one runner; a flow asked for while another runs is
-- refused with a warning on the logger "script.app" and does nothing.
--
-- Flows that an element requests with a GUI event are registered here by their modules in
-- "flows/", which the root view requires before it is made:
--   flows.register(App.Events.LocateProductEvent, "Locate", function(event, done) ... end)
-- The root view then runs `run(event, done)` for every such event that reaches it; the flow
-- calls `done()` when it has ended (at once, or later from a dialog or an action's listener).
local flows = {}

local logger = Logger("app")
local registered = {}

local Runner = {}
Runner.__index = Runner

-- Starts `run(done, ...)` as the flow `name` unless another flow runs. True when it started.
-- A flow that raises an error has ended.
function Runner:start(name, run, ...)
  if self.running ~= nil then
    logger:warn(name .. " not started: another operation is in progress")
    return false
  end
  local token = {}
  self.running = token
  local function done()
    if self.running == token then
      self.running = nil
    end
  end
  local ok, problem = pcall(run, done, ...)
  if not ok then
    done()
    logger:error(name .. " failed: " .. tostring(problem))
  end
  return true
end

function Runner:isRunning()
  return self.running ~= nil
end

function flows.newRunner()
  return setmetatable({running = nil}, Runner)
end

-- A flow that the event type starts at the root view.
function flows.register(eventType, name, run)
  registered[#registered + 1] = {eventType = eventType, name = name, run = run}
end

-- Makes `element` start the registered flows on `runner` when their events reach it.
function flows.listen(element, runner)
  for _, flow in ipairs(registered) do
    element:addListener(flow.eventType, function(event)
      runner:start(flow.name, function(done) flow.run(event, done) end)
      return true
    end)
  end
end

-- The root view at or above `element`, which owns the flow runner and shows the flows' dialogs;
-- nil outside one.
function flows.rootViewOf(element)
  local at = element
  while at ~= nil and at.valid do
    if at.tag == "RootView" then
      return at
    end
    at = at.parent
  end
  return nil
end

-- The flow runner of the root view at or above `element`; nil outside a root view.
function flows.of(element)
  local rootView = flows.rootViewOf(element)
  return rootView ~= nil and rootView.state.flows or nil
end

return flows
