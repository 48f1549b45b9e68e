local t = {1, 2.5, "three", {a = true, [4] = {}}, table.sortInfo}
t[#t + 2] = t
local meta = typeInfo(1).meta
local ok = pcall(function() return meta:atValue(-1) end)
return {t, dataTypeInfo(t).fullName, ok, {[1.5] = "x", ["1"] = 1, [1] = 2}}
