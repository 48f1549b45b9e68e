local a = Script.Actions.RunScriptAction()
a.name = "run"
a.payload.key = {1, 2, {x = true}}
for k, v in pairs(a) do a[k] = v end
local unit = Core.ByteSizeDisplayUnit
for v in pairs(unit) do local _ = unit.names[v] .. ByteSize(1536):toString(v, 3) end
return typeInfo(Script.Actions.RunScriptAction):factory(), a
