-- The main document's script: the main module does the work; the element tree's load handler
-- ("_onLoad") hands the document's load event to it.
local main = require("main")

function _onLoad(event)
  return main.onLoad(event)
end
