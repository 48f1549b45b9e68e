-- Opening addresses that come from outside data (store pages, partner links) in the browser.
-- Only https addresses go to the platform's opener: anything else (another scheme, a malformed
-- address, blanks or control characters inside it) is refused with a warning on the logger
-- "script.app", so that data can never make the program open local files or other handlers.
-- Warnings name the address without its user part, query and fragment, which may hold a token.
local actions = require("util/actions")
local links = {}

local logger = Logger("app")

-- Whether the address is a well-formed https address without blanks or control characters.
local function isOpenable(address)
  if type(address) ~= "string" then
    return false
  end
  local rest = string.match(address, "^[hH][tT][tT][pP][sS]://(.*)$")
  return rest ~= nil and rest ~= "" and string.find(rest, "[%s%c]") == nil
end

-- Opens the address in the browser when it is an https address; true when it was handed over.
function links.open(address)
  local text = address == nil and "" or tostring(address)
  if not isOpenable(address) then
    logger:warn("Not opening " .. Path.redactedUrl(text) .. ": only https addresses are opened")
    return false
  end
  local open = Gui.Actions.OpenUrl()
  open.url = text
  local opened = actions.run(open, 0)
  if opened.error ~= nil then
    logger:warn("Cannot open " .. Path.redactedUrl(text) .. ": " .. tostring(opened.error))
    return false
  end
  return true
end

return links
