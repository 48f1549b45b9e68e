-- Opening and closing a panel by a size prop: the size moves to its open or closed value over the
-- style global "viewTransitionTime" on a quadratic curve eased in and out. What has to happen
-- before the size grows (showing the panel, giving it a border) and after it has shrunk (hiding
-- it, taking the border away) are the caller's `before` and `after`. A new move replaces the one
-- under way, whose `after` then never runs.
local ui = require("util/ui")

local tween = {}

-- Moves the element's `prop` to `target`. `options`: `before()` runs at once, `after()` once the
-- size has arrived, `instant` = true skips the animation (the first placement of a panel);
-- `name` names the element's sequence (one per prop that moves; default "tween").
function tween.move(element, prop, target, options)
  options = options or {}
  local name = options.name or "tween"
  -- Asking for the named sequence starts it anew: the move under way is dropped.
  local sequence = element.props:sequence(name)
  if options.before ~= nil then
    options.before()
  end
  if options.instant then
    element.props:stop(name)
    element.props = {[prop] = target}
    if options.after ~= nil then
      options.after()
    end
    return
  end
  sequence:animate(prop, target, ui.number("viewTransitionTime"), Gui.Tween.kQuad, Gui.Ease.kInOut)
  if options.after ~= nil then
    sequence:next():call(options.after)
  end
end

return tween
