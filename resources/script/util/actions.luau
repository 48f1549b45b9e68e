-- Runs the application's actions for the views: the plain actions whose hooks in the
-- application do the work, synchronously on the main thread.
local dataRoot = require("util/dataRoot")

local actions = {}

-- Runs the action of the type on `entity` (the data root when nil); its result table.
function actions.run(actionType, entity)
  return fyrne.actionRunner:run(actionType(), entity or dataRoot.entity())
end

return actions
