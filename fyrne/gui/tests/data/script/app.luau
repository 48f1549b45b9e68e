-- Runs before the element tree is read: the tag it registers is used by the tree.
local helper = require("helper")
record("file with " .. helper.name)
addScriptElementType("card")
