-- The dialog that offers to connect the user's account with a partner store: "Connect" asks the
-- service for the partner's connect address and opens it in the web browser, where the user
-- finishes; the connection comes back as the sign-in does.
local actions = require("util/actions")
local Popup = require("elements/Popup")

local ConnectPopup = {}

-- Opens the dialog for the partner entity over `parent` (a shown element); returns the popup.
function ConnectPopup.show(parent, partner)
  local name = fyrne.storage:get(partner, Cloud.Model.Partner.displayName)
  return Popup.show({
    parent = parent,
    id = "connectPopup",
    title = "Connect your " .. name .. " account",
    description = "Your web browser opens the store's page, where you allow Doravin to show your products from "
      .. name .. ".",
    label = "Connect",
    onConfirm = function()
      actions.run(App.Actions.ConnectToPartner(), partner)
    end,
  })
end

return ConnectPopup
