-- AlertBox: an icon and a text on a raised surface.
--
--   local AlertBox = require("elements/AlertBox")
--   local box = slot:create(AlertBox)
--   box.props = { [Gui.Props.QethAlertBoxKind] = App.AlertBoxKind.kSuccess,
--                 [Gui.Props.QethDescription] = "Saved." }
--
-- "qeth.alertBoxKind" picks the icon and its colour: kAlert the alert sign in "errorColor",
-- kSuccess the check mark in "successColor", anything else the question mark in
-- "neutralColor". "qeth.description" is the text. Both may change at any time. The icon
-- element has the id "alertIcon".
local P = Gui.Props

local ICONS = {
  [App.AlertBoxKind.kAlert] = { path = "res:/images/alert.svg", color = "errorColor" },
  [App.AlertBoxKind.kSuccess] = { path = "res:/images/check.svg", color = "successColor" },
}
local NEUTRAL = { path = "res:/images/help.svg", color = "neutralColor" }

return gui.bindElement("AlertBox", function(p)
  p:extend("container")
  p:useDefaultStyle()
  local icon = p.children:create(Gui.Elements.Svg)
  icon:appendStyle("AlertBoxIcon")
  icon.props:set(P.Id, "alertIcon")
  local text = p.children:create(Gui.Elements.Text)
  text:appendStyle("AlertBoxText")

  local function showKind()
    local look = ICONS[p.props:get(P.QethAlertBoxKind)] or NEUTRAL
    icon.props:set(P.Path, look.path):set(P.Color, GlobalRef(look.color))
  end
  local function showText()
    text.props:set(P.Text, p.props:optGet(P.QethDescription) or "")
  end
  p:onPropChanged(P.QethAlertBoxKind, showKind)
  p:onPropRemoved(P.QethAlertBoxKind, showKind)
  p:onPropChanged(P.QethDescription, showText)
  p:onPropRemoved(P.QethDescription, showText)
  showKind()
  showText()
end)
