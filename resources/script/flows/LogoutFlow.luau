-- The logout flow that the account page's "Log Out" asks the root view for: a question, and on
-- "Log Out" the sign-out, after which the application shows the sign-in view. Requiring the
-- module registers it.
local actions = require("util/actions")
local flows = require("util/flowRunner")
local Popup = require("elements/Popup")

flows.register(App.Events.RequestLogoutEvent, "Log out", function(event, done)
  local parent = flows.rootViewOf(event.target)
  if parent == nil then
    done()
    return
  end
  Popup.show({
    parent = parent,
    id = "logoutPopup",
    title = "Log out of Doravin?",
    label = "Log Out",
    onConfirm = function()
      actions.run(App.Actions.Logout())
      done()
    end,
    onCancel = done,
  })
end)

return {}
