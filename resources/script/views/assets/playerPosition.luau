-- The asset player's arithmetic of the play position. A streamed preview may not know its
-- length yet (`totalFrameCount` nil): the cursor then stays at the start and a press on the
-- waveform seeks nowhere, until the length is known.
local playerPosition = {}

local function clamp01(value)
  if value ~= value then
    return 0
  end
  return math.max(0, math.min(1, value))
end

-- The played fraction of the preview, 0 to 1; 0 while the length is unknown or 0.
function playerPosition.fraction(position, totalFrameCount)
  if totalFrameCount == nil or totalFrameCount <= 0 or position == nil then
    return 0
  end
  return clamp01(position / totalFrameCount)
end

-- The frame at `fraction` (clamped to 0 to 1) of the preview; nil while the length is unknown.
function playerPosition.seekFrame(fraction, totalFrameCount)
  if totalFrameCount == nil or totalFrameCount <= 0 then
    return nil
  end
  return math.floor(clamp01(fraction) * totalFrameCount)
end

return playerPosition
