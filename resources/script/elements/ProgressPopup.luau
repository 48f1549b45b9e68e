-- ProgressPopup: a Popup that shows how far a piece of work has got, with "Cancel".
--
--   local ProgressPopup = require("elements/ProgressPopup")
--   local shown = ProgressPopup.show({
--     parent = someShownElement,
--     title = "Checking the products",
--     description = "Looking at the selected products.",
--     onCancel = function() ... end,    -- optional
--   })
--   shown.props:set(Gui.Props.QethProgress, 0.5)
--   ProgressPopup.close(shown)          -- when the work is done
--
-- The bar (id "progressBar") is filled by "qeth.progress" from 0 to 1 (values outside are held
-- to that range). There is nothing to confirm: the "Cancel" button, Escape and Return all
-- cancel, which closes the popup and calls onCancel once; `close` closes it without calling it.
local Popup = require("Popup")
local P = Gui.Props

local ProgressPopup = {}

-- The fill fraction of a progress value: 0 to 1, 0 for anything that is no number.
local function fraction(value)
  local number = tonumber(value)
  if number == nil or number ~= number then
    return 0
  end
  return math.max(0, math.min(1, number))
end

ProgressPopup.type = gui.bindElement("ProgressPopup", function(p)
  p:extend(Popup.type)
  p.props:set(P.Id, "progressPopup")
  local dialog = p.children[0]
  local buttons = dialog.children.back
  local bar = dialog.children:create(Gui.Elements.Container)
  bar:appendStyle("ProgressPopupBar")
  bar.props:set(P.Id, "progressBar")
  local fill = bar.children:create(Gui.Elements.Container)
  fill:appendStyle("ProgressPopupFill")
  fill.props:set(P.Id, "progressFill")
  -- The buttons stay last, under the bar; only "Cancel" is shown.
  dialog.children:append(buttons)
  p.state.confirm.props:set(P.Display, "none")

  local function showProgress()
    fill.props:set(P.Width, string.format("%g%%", fraction(p.props:optGet(P.QethProgress)) * 100))
  end
  p:onPropChanged(P.QethProgress, showProgress)
  p:onPropRemoved(P.QethProgress, showProgress)
  showProgress()
end)

function ProgressPopup.show(options)
  -- Return, like Escape, cancels: there is nothing to confirm.
  local popup = Popup.open(ProgressPopup.type, {
    parent = options.parent,
    title = options.title,
    id = options.id,
    description = options.description,
    onConfirm = options.onCancel,
    onCancel = options.onCancel,
  })
  popup.children[0].children.back.children[0]:focus(options.parent.focusedVisible)
  return popup
end

ProgressPopup.close = Popup.close

return ProgressPopup
