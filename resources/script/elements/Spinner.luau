-- Spinner: an arc that keeps turning while it is shown.
--
--   local Spinner = require("elements/Spinner")
--   slot:create(Spinner)
--
-- Its size, picture and colour come from the style "Spinner"; one turn takes the global
-- "spinnerTurnTime".
local P = Gui.Props

local function turnTime()
  return tonumber(GlobalRef("spinnerTurnTime").value) or 1
end

local function spin(element)
  element.props:sequence("spin")
    :set(P.RotateZ, "0deg")
    :animate(P.RotateZ, "360deg", turnTime(), Gui.Tween.kLin)
    :next()
    :call(spin)
end

return gui.bindElement("Spinner", function(p)
  p:extend("svg")
  p:useDefaultStyle()
  spin(p)
end)
