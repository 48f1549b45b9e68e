-- The task side bar beside the main view's content: the queue of downloads, updates and
-- clean-ups.
local TaskSideBar = {}

TaskSideBar.type = gui.bindElement("TaskSideBar", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[Gui.Props.Id] = "taskSideBar"}
end)

-- Called once by the main view after it made the side bar.
function TaskSideBar.attach(mainView, sideBar)
end

return TaskSideBar
