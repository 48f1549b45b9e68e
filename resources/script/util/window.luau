-- The window of the views.
local window = {}

-- Asks to close the window that shows `element`; closing the main window ends the program.
function window.close(element)
  element:dispatchEvent(Gui.Events.WindowCloseEvent)
end

return window
