-- DropDown: a pop-up list of choices under an anchor element.
--
--   local DropDown = require("elements/DropDown")
--   DropDown.show({
--     anchor = sortButton,               -- a shown element; the list opens below it
--     id = "sortMenu",                   -- optional; "dropDown" otherwise
--     items = { { id = "sortItem-0", text = "Name" }, ... },
--     onChoose = function(index) ... end, -- the chosen item's position in `items`
--   })
--
-- A click on an item closes the list and calls onChoose once; a click elsewhere or Escape
-- closes it without a choice. The list is "DropDown" with one "DropDownItem" button per item,
-- in the box "dropDownItems" of a scroll box (a list limited to the window's room scrolls).
-- `show` returns the list and that box.
local ui = require("util/ui")
local P = Gui.Props

local DropDown = {}

DropDown.type = gui.bindElement("DropDown", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props:set(P.Id, "dropDown")
  -- A press inside the list is the list's own: it must not reach the layer, which closes on
  -- presses outside.
  p:addListener(Gui.Events.MouseDownEvent, function()
    return true
  end)
end)

function DropDown.show(options)
  local anchor = options.anchor
  assert(anchor ~= nil and anchor.displayed, "DropDown.show needs a shown anchor element")
  local list = anchor.document:create(DropDown.type)
  if options.id ~= nil then
    list.props:set(P.Id, options.id)
  end
  local chosen = false
  local entries = ui.scrolled(list.children, "DropDownEntries", "dropDownItems")
  for index, item in ipairs(options.items) do
    ui.button(entries.children, item.text, "secondary", function()
      if chosen then
        return
      end
      chosen = true
      list.root:removeSelf()
      if options.onChoose ~= nil then
        options.onChoose(index)
      end
    end, "DropDownItem", item.id)
  end
  anchor:appendModal(list, Gui.PositioningRule.kBelowOrAbove, true)
  local first = entries.children.front
  if first.valid then
    first:focus(anchor.focusedVisible)
  end
  return list, entries
end

return DropDown
