-- Checkbox: a box with a check mark, its label and an optional description beneath.
--
--   local Checkbox = require("elements/Checkbox")
--   local box = slot:create(Checkbox)
--   box.props = { [Gui.Props.Text] = "Start with the system",
--                 [Gui.Props.QethDescription] = "Opens the window when you sign in." }
--
-- `value` (a Bool) is the checked state; a click, or Return or Space while the checkbox has the
-- focus, toggles it and raises a ValueChangeEvent from the checkbox. `disabled` = true blocks
-- both.
local StateLook = require("StateLook")
local P = Gui.Props

return gui.bindElement("Checkbox", function(p)
  p:extend("container")
  p:extend("button")
  p:useDefaultStyle()
  p.props:set(P.TabIndex, 0)
  local box = p.children:create(Gui.Elements.Container)
  box:appendStyle("CheckboxBox")
  local mark = box.children:create(Gui.Elements.Svg)
  mark:appendStyle("CheckboxMark")
  mark.props:set(P.Path, "res:/images/check.svg")
  local texts = p.children:create(Gui.Elements.Container)
  texts:appendStyle("CheckboxText")
  local label = texts.children:create(Gui.Elements.Text)
  label:appendStyle("CheckboxLabel")
  p:forward(P.Text, label)
  local description = texts.children:create(Gui.Elements.Text)
  description:appendStyle("CheckboxDescription")

  local function showValue()
    local checked = p.props:get(P.Value) == true
    box.props:set(P.Selected, checked)
    StateLook.apply(box, StateLook.words(box))
    mark.props:set(P.Opacity, checked and 1 or 0)
  end
  local function showDescription()
    local text = p.props:optGet(P.QethDescription) or ""
    description.props:set(P.Text, text):set(P.Display, text ~= "" and "flex" or "none")
  end
  p:addListener(Gui.Events.MouseClickEvent, function()
    p.props:set(P.Value, p.props:get(P.Value) ~= true)
    p:dispatchEvent(Gui.Events.ValueChangeEvent)
    return true
  end)
  p:onPropChanged(P.Value, showValue)
  p:onPropRemoved(P.Value, showValue)
  p:onPropChanged(P.QethDescription, showDescription)
  p:onPropRemoved(P.QethDescription, showDescription)
  StateLook.follow(p)
  showValue()
  showDescription()
end)
