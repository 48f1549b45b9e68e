-- The asset player (id "assetPlayer"): the name of the asset its "entity" names, a play button
-- and the asset's waveform with the played part over it. It streams the asset's preview from
-- the cloud and plays it; the first play starts the audio device. The current sound is the
-- player's prop "qeth.sound" (absent while there is none).
local assetColumns = require("views/assets/assetColumns")
local dataRoot = require("util/dataRoot")
local playerPosition = require("views/assets/playerPosition")
local products = require("util/products")
local ui = require("util/ui")
local actions = require("util/actions")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model

local logger = Logger("app")

local AssetPlayer = {}

local kPlayIcon = "res:/images/play.svg"
local kPauseIcon = "res:/images/pause.svg"
local kLoadingIcon = "res:/images/connect.svg"

-- The audio device starts once, at the first play; a failure stays for the program's run.
local device = {started = false, problem = nil}

local function startDevice()
  if device.started then
    return device.problem == nil
  end
  device.started = true
  local root = dataRoot.entity()
  local action = Audio.Actions.SetBackendConfig()
  local config = assetColumns.read(root, M.AudioSettings, "config")
  if config ~= nil then
    action.config = config
  end
  action.prepare = true
  local result = actions.run(action, root)
  if result.error ~= nil then
    device.problem = products.errorText(result.error)
    logger:warn("Audio output not available: " .. device.problem)
  end
  return device.problem == nil
end

local function setIcon(p, icon)
  local state = p.state
  if state.icon ~= icon then
    state.icon = icon
    state.button.props = {[P.Path] = Path(icon)}
  end
end

-- Shows that the device could not start: the reason, and no way to play.
local function showDeviceProblem(p)
  local state = p.state
  local failed = device.problem ~= nil
  state.error.props = {[P.Text] = failed and ("Audio output not available: " .. device.problem) or ""}
  ui.setShown(state.error, failed)
  state.button.props = {[P.Disabled] = failed}
end

local function setCursor(p, fraction)
  local state = p.state
  if state.fraction ~= fraction then
    state.fraction = fraction
    state.cursor.props = {[P.Width] = Length.percent(fraction * 100)}
  end
end

-- Plays the sound, from the start when it has played to its end.
local function start(sound)
  if sound.atEnd then
    sound:seek(0)
  end
  sound:start()
end

-- Whether the audio device runs (started now when it has not been); shows its problem when not.
local function deviceReady(p)
  if startDevice() then
    return true
  end
  showDeviceProblem(p)
  return false
end

local schedule

-- Once per frame while the player holds a sound: the cursor and the icon. A player that has
-- become inert stops and lets go of its sound.
local function tick(p)
  if not p.valid then
    return
  end
  local state = p.state
  state.ticking = false
  local sound = state.sound
  if sound == nil then
    return
  end
  if p.inert then
    sound:stop()
    state.sound = nil
    p.props:set(P.QethSound, nil)
    return
  end
  setCursor(p, playerPosition.fraction(sound.position, sound.totalFrameCount))
  setIcon(p, sound.playing and kPauseIcon or kPlayIcon)
  schedule(p)
end

schedule = function(p)
  local state = p.state
  if state.ticking then
    return
  end
  state.ticking = true
  p.props:sequence("playerFrame"):delay(0):call(tick)
end

-- Stops the current sound and cancels a request that runs.
local function release(p)
  local state = p.state
  actions.cancel(state.request)
  state.request = nil
  if state.sound ~= nil then
    state.sound:stop()
  end
  state.sound = nil
  state.pendingPlay = false
  p.props:set(P.QethSound, nil)
  setCursor(p, 0)
  setIcon(p, kLoadingIcon)
end

-- Plain words for why the preview did not load: the server out of reach, an error status in
-- place of the file, or (for the sound itself) a file this program cannot play.
local function previewCause(text, ofSound)
  for _, pattern in ipairs({"Couldn't connect", "resolve host", "Timeout was reached", "Operation too slow",
                            "Failure when receiving data", "SSL"}) do
    if text:find(pattern, 1, true) ~= nil then
      return "cannot reach the preview server. Check the connection and press play to try again"
    end
  end
  local status = text:match("HTTP (%d%d%d)")
  if status ~= nil then
    return "the preview server did not send the file (HTTP " .. status .. "). Press play to try again later"
  end
  if ofSound then
    return "the file is not a sound this program can play"
  end
  return text
end

-- Shows why the preview did not load and leaves the player stopped; play tries again.
local function previewFailed(p, error, ofSound)
  local state = p.state
  local text = products.errorText(error)
  logger:warn("The preview could not be loaded: " .. text)
  state.request = nil
  state.failed = true
  state.pendingPlay = false
  setIcon(p, kPlayIcon)
  -- Without a device nothing can play: its problem stays the one shown.
  if device.problem ~= nil then
    showDeviceProblem(p)
    return
  end
  state.error.props = {[P.Text] = "The preview could not be loaded: " .. previewCause(text, ofSound)}
  ui.setShown(state.error, true)
end

local function soundArrived(p, entity, result)
  local state = p.state
  if state.entity ~= entity then
    return
  end
  state.request = nil
  if result.error ~= nil or result.value == nil then
    previewFailed(p, result.error, true)
    return
  end
  local sound = result.value
  state.sound = sound
  p.props = {[P.QethSound] = sound}
  if state.pendingPlay then
    state.pendingPlay = false
    start(sound)
  end
  setIcon(p, sound.playing and kPauseIcon or kPlayIcon)
  schedule(p)
end

-- Shows the asset and starts loading its preview.
local function load(p, entity)
  local state = p.state
  release(p)
  state.failed = false
  showDeviceProblem(p)
  state.entity = entity
  state.name.props = {[P.Text] = assetColumns.read(entity, M.ProductAudioAsset, "fileName") or ""}
  state.waveform.props = {[P.Entity] = entity}
  if assetColumns.read(entity, M.ProductAudioAsset, "previewFileId") == nil then
    state.name.props = {[P.Text] = "No preview available"}
    return
  end
  state.request = actions.runAsync(App.Actions.GetAssetPreviewUrl(), entity, function(result)
    if state.entity ~= entity then
      return
    end
    if result.error ~= nil then
      previewFailed(p, result.error, false)
      return
    end
    local create = Audio.Actions.CreateSound()
    create.path = Path(result.value)
    create.loadStrategy = Audio.SoundLoadStrategy.kStream
    state.request = actions.runAsync(create, 0, function(created)
      soundArrived(p, entity, created)
    end)
  end)
end

-- The asset the player shows. A play request can come in the frame that bound the player to a
-- new asset, before the asset's attachment reported it: the binding is taken up then.
local function boundEntity(p)
  local entity = p.props:optGet(P.Entity)
  if entity ~= nil and entity ~= 0 and entity ~= p.state.entity
    and assetColumns.read(entity, M.ProductAudioAsset, "assetId") ~= nil then
    load(p, entity)
  end
  return p.state.entity
end

-- After a failed load, loads the preview again to play it once it arrives; true when it did.
local function retryFailed(p)
  local state = p.state
  if not state.failed then
    return false
  end
  load(p, state.entity)
  state.pendingPlay = true
  return true
end

-- Whether a request to play goes on: an asset is bound, the output works and no failed load is
-- being tried again instead.
local function mayPlay(p)
  return boundEntity(p) ~= nil and deviceReady(p) and not retryFailed(p)
end

-- Whether the player shows its sound playing: what the user last asked for (a toggle, a play,
-- a press on the waveform), until a frame has shown that the sound stopped at its end.
local function showsPlaying(p)
  return p.state.icon == kPauseIcon
end

-- Play and pause: the button, the space key. It follows what the player shows rather than the
-- sound's state of this moment, so a press that comes as the preview ends pauses what the user
-- saw playing instead of starting it again.
local function toggle(p)
  local state = p.state
  if not mayPlay(p) then
    return
  end
  local sound = state.sound
  if sound == nil then
    state.pendingPlay = not state.pendingPlay
    setIcon(p, state.pendingPlay and kPauseIcon or kPlayIcon)
    return
  end
  if showsPlaying(p) then
    sound:stop()
  else
    start(sound)
  end
  setIcon(p, sound.playing and kPauseIcon or kPlayIcon)
  schedule(p)
end

-- Starts the preview (AssetSelectAndPlayEvent); one that plays keeps playing.
local function play(p)
  local state = p.state
  if not mayPlay(p) then
    return
  end
  local sound = state.sound
  if sound == nil then
    state.pendingPlay = true
    setIcon(p, kPauseIcon)
    return
  end
  if not sound.playing then
    start(sound)
  end
  setIcon(p, kPauseIcon)
  schedule(p)
end

-- A press on the waveform seeks to its fraction of the length: the left button pauses there,
-- the right button plays from there. The icon follows at once, so that a Space handled before
-- the next frame toggles from what the press asked for. Nothing while the length is unknown.
local function seekAt(p, area, ev)
  local sound = p.state.sound
  if sound == nil then
    return
  end
  local width = area:getRect().w
  local at = area:toLocal(ev.pos)
  local frame = playerPosition.seekFrame(width > 0 and at.x / width or 0, sound.totalFrameCount)
  if frame == nil then
    return
  end
  if ev.button == Gui.MouseButton.kLeft then
    sound:stop()
    sound:seek(frame)
  elseif ev.button == Gui.MouseButton.kRight then
    if not deviceReady(p) then
      return
    end
    sound:seek(frame)
    sound:start()
  end
  setIcon(p, sound.playing and kPauseIcon or kPlayIcon)
  schedule(p)
end

-- Plays or pauses the player's asset as its button does (a Space pressed where the player does
-- not have the focus yet).
AssetPlayer.toggle = toggle

-- Lets go of the asset: stops its sound, forgets the asset and shows no name, so that another
-- product's list starts with an empty player.
function AssetPlayer.clear(p)
  release(p)
  local state = p.state
  state.entity = nil
  state.failed = false
  state.name.props = {[P.Text] = ""}
  state.waveform.props = {[P.Entity] = 0}
  p.props = {[P.Entity] = 0}
  showDeviceProblem(p)
end

AssetPlayer.type = gui.bindElement("AssetPlayer", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[P.Id] = "assetPlayer", [P.TabIndex] = 0}
  local state = p.state
  state.button = ui.iconButton(p.children, "assetPlayButton", kLoadingIcon, function()
    toggle(p)
  end)
  state.icon = kLoadingIcon
  local body = ui.box(p.children, "assetPlayerBody")
  state.name = ui.text(body.children, "", "assetPlayerName", "assetPlayerName")
  local area = ui.box(body.children, "assetPlayerWaveform", "assetPlayerWaveform")
  state.waveform = area.children:create(E.QethWaveformPreview)
  state.waveform:appendStyle("assetPlayerWaveformPreview")
  state.cursor = ui.box(area.children, "assetPlayerCursor", "assetPlayerCursor")
  state.fraction = nil
  setCursor(p, 0)
  state.error = ui.text(body.children, "", "assetPlayerError", "assetPlayerError")
  showDeviceProblem(p)

  area:addListener(Gui.Events.MouseDownEvent, function(ev)
    seekAt(p, area, ev)
    return true
  end)
  area:addListener(Gui.Events.MouseDoubleClickEvent, function(ev)
    if ev.button == Gui.MouseButton.kLeft then
      play(p)
    end
    return true
  end)
  p:addListener(Gui.Events.KeyDownEvent, function(ev)
    -- The focused play button takes Space as its own click.
    if ev.keyCode ~= Gui.KeyCode.kSpace or ev.target == state.button then
      return false
    end
    toggle(p)
    return true
  end)
  p:addListener(App.Events.AssetSelectAndPlayEvent, function()
    play(p)
    return true
  end)
  p:attachment(M.ProductAudioAsset):onChange(function(handle)
    local entity = p.props:optGet(P.Entity)
    if entity == nil or entity == 0 or not handle:has(M.ProductAudioAsset) then
      return
    end
    -- A change of the same asset's record (a new sync) keeps what plays.
    if entity ~= state.entity then
      load(p, entity)
    end
  end)
end)

return AssetPlayer
