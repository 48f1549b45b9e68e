-- Button: a focusable push button with a caption.
--
--   local Button = require("elements/Button")
--   local ok = slot:create(Button)
--   ok.props = { [Gui.Props.Text] = "Try again" }
--   ok:addListener(Gui.Events.MouseClickEvent, function() ... end)   -- or the onClick prop
--
-- The caption is the prop `text`, shown by a `text` child. The look is primary unless the caller
-- appends the style "secondary" or "danger" (`ok:appendStyle("secondary")`). Hover, press, focus
-- and `disabled` change the look through the state styles of style.fgui. The framework's
-- "button" behaviour makes Return and Space on the focused button press it exactly as a click
-- does, so MouseClickEvent listeners and `onClick` see both; a disabled button takes neither
-- clicks nor focus.
local StateLook = require("StateLook")
local P = Gui.Props

return gui.bindElement("Button", function(p)
  p:extend("container")
  p:extend("button")
  p:useDefaultStyle()
  p.props:set(P.TabIndex, 0)
  local caption = p.children:create(Gui.Elements.Text)
  caption:appendStyle("ButtonCaption")
  p:forward(P.Text, caption)
  p:forward(P.TextColor, caption)
  StateLook.follow(p)
end)
