-- Switch: a segmented choice of one option out of a few.
--
--   local Button = require("elements/Button")
--   local Switch = require("elements/Switch")
--   local layout = slot:create(Switch)
--   for _, option in ipairs({ { "grid", "Grid" }, { "list", "List" } }) do
--     local b = layout.children:create(Button)
--     b.props = { [Gui.Props.Id] = option[1], [Gui.Props.Text] = option[2] }
--   end
--   layout.props:set(Gui.Props.Value, "grid")
--
-- The options are the children, each with an id; `value` names the selected one (its id, or an
-- enum value by its number), which shows as selected. A click on an option (or Return and
-- Space on a focused option Button) sets `value` to the option's id and raises a
-- ValueChangeEvent from the switch, so a `value` linked to a model field follows the choice.
local P = Gui.Props

return gui.bindElement("Switch", function(p)
  p:extend("container")
  p:extend("qeth.radioGroup")
  p:useDefaultStyle()
  p:onChildAppended(function(child)
    child:appendStyle("SwitchOption")
  end)
  p:addListener(Gui.Events.MouseClickEvent, function(ev)
    -- The option is the switch's child on the way up from the clicked element.
    local switch = ev.current
    local option = ev.target
    while option.valid and option.parent ~= switch do
      option = option.parent
    end
    if not option.valid or option.id == "" then
      return false
    end
    if switch.props:get(P.Value) ~= option.id then
      switch.props:set(P.Value, option.id)
      switch:dispatchEvent(Gui.Events.ValueChangeEvent)
    end
    return true
  end)
end)
