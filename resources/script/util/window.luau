-- The window of the views.
local window = {}

-- Ends the program as closing its main window does: the quit reaches the window at the root of
-- the element's document, which closes and confirms it (nothing handles it on the way).
function window.quit(element)
  element:dispatchEvent(Gui.Events.AppQuitEvent)
end

return window
