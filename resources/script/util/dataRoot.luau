-- The application's data root: the first root-level entity with a singleton tag, made when
-- there is none. It carries the application's state, data and settings; the partners are its
-- children.
local dataRoot = {}

function dataRoot.entity()
  return fyrne.storage:assure(Core.Model.SingletonTag)
end

return dataRoot
