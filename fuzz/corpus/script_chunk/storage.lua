local parent = storage:create()
local child = storage:create()
storage:setParent(child, parent)
for id in pairs(storage:view(parent)) do storage:assign(id, Script.Actions.RunScriptAction) end
local types = storage:getTypes(child)
local copy = storage:get(child, Script.Actions.RunScriptAction)
return #storage:view(), copy.name, copy.type, types, storage:hasAll(child, types), storage:destroy(parent)
