-- IconButton: a square focusable button that shows an icon.
--
--   local IconButton = require("elements/IconButton")
--   local settings = slot:create(IconButton)
--   settings.props = { [Gui.Props.Id] = "settingsButton", [Gui.Props.Path] = "res:/images/cogwheel.svg" }
--
-- The icon is the prop `path` (an svg file), tinted by `color`, which the state styles of
-- "IconButton" set; the prop `selected` = true keeps it highlighted (a toggle that is on). Return
-- and Space on the focused button press it as a click does; `disabled` = true blocks both.
local StateLook = require("StateLook")
local P = Gui.Props

return gui.bindElement("IconButton", function(p)
  p:extend("container")
  p:extend("button")
  p:useDefaultStyle()
  p.props:set(P.TabIndex, 0)
  local icon = p.children:create(Gui.Elements.Svg)
  icon:appendStyle("IconButtonIcon")
  p:forward(P.Path, icon)
  p:forward(P.Color, icon)
  p:onPropChanged(P.Selected, function() StateLook.apply(p, StateLook.words(p)) end)
  StateLook.follow(p)
end)
