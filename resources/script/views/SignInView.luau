-- The sign-in view (status kAuthError): one button per partner store below the data root, in
-- the cloud's order, the first one focused. A click opens the store's sign-in page in the
-- browser and the view waits for the browser to hand the sign-in back; "Open the sign-in page
-- again" opens it anew and "Back" returns to the list. "Work offline" leaves the sign-in.
-- A sign-in that a server refused, or that the browser ended with the sign-in server's error
-- (the AuthError the application keeps on the data root), is told above the list: a sign-in
-- that ended, or the one the view waited for, which returns the view to the list.
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local flows = require("util/flowRunner")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements

local SignInView = {}

local function setCaption(button, partner)
  button.state.caption.props = {[P.Text] = "Sign in with " .. partner.displayName}
  ui.showPicture(button.state.icon, partner.iconThumbnailUrl)
end

SignInView.type = gui.bindElement("SignInView", function(p)
  ui.view(p, "signInView")
  local panel = ui.box(p.children, "viewPanel")
  ui.text(panel.children, "Sign in", "title")
  local problem = ui.text(panel.children, "", {"viewProblem"}, "signInProblem")
  ui.setShown(problem, false)
  local chooser = ui.box(panel.children, "viewGroup")
  ui.text(chooser.children, "Sign in with your store account in your web browser.", {"body", "viewText"})
  local waiting = ui.box(panel.children, "viewGroup")
  ui.text(waiting.children, "Continue in your browser", {"body", "viewText"})
  local waitingButtons = ui.box(waiting.children, "viewButtonRow")
  ui.setShown(waiting, false)

  local chosen = nil
  local list
  local again

  local function focusFirst()
    local first = list.children.front
    if first.valid then
      ui.focusQuietly(first)
    end
  end

  local function signIn(partner)
    chosen = partner
    local runner = flows.of(p)
    local function run(done)
      actions.run(App.Actions.LoginWithPartner(), partner)
      done()
    end
    if runner ~= nil then
      runner:start("Sign-in", run)
    else
      run(function() end)
    end
    ui.setShown(problem, false)
    ui.setShown(chooser, false)
    ui.setShown(waiting, true)
    again:focus()
  end

  local function backToList()
    chosen = nil
    ui.setShown(waiting, false)
    ui.setShown(chooser, true)
    focusFirst()
  end

  local empty
  local arranging = false

  local function refresh()
    if empty ~= nil then
      ui.setShown(empty, list.children.size == 0)
    end
  end

  -- Puts the partner buttons in the cloud's order and focuses the first while the list shows.
  local function arrange()
    if arranging then
      return
    end
    arranging = true
    dataRoot.appendInPartnerOrder(list)
    arranging = false
    if chosen == nil then
      focusFirst()
    end
  end

  list = chooser.children:create(function(o)
    o:appendStyle("viewButtonColumn")
    o:observe(Cloud.Model.Partner, function(handle)
      local partnerEntity = handle.entity
      local button = ui.button(o.children, "", nil, function()
        signIn(partnerEntity)
      end)
      button.state.partner = partnerEntity
      local caption = button.children.front
      button.state.caption = caption
      button.state.icon = button.children:create(E.Img)
      button.state.icon:appendStyle("viewButtonIcon")
      button.children:append(caption)
      setCaption(button, handle:get(Cloud.Model.Partner))
      return button
    end, function(handle, button)
      setCaption(button, handle:get(Cloud.Model.Partner))
      arrange()
    end)
    o:onChildAppended(refresh)
    o:onChildRemoved(refresh)
  end)
  list.props = {[P.Entity] = dataRoot.entity()}

  empty = ui.box(chooser.children, "viewGroup")
  ui.text(empty.children, "No store is available for sign-in right now.", {"body", "viewText"})
  ui.button(empty.children, "Try again", "secondary", function()
    actions.run(App.Actions.LoginAndSync())
  end)
  refresh()

  again = ui.button(waitingButtons.children, "Open the sign-in page again", nil, function()
    if chosen ~= nil then
      signIn(chosen)
    end
  end)
  ui.button(waitingButtons.children, "Back", "secondary", backToList)

  ui.button(panel.children, "Work offline", "secondary", function()
    actions.run(App.Actions.SwitchToOfflineMode())
  end)

  -- The refusal in plain words. A sign-in the user started tells the status and the servers' own
  -- words, kept in its details; a stored sign-in that a server no longer accepts (after a restart,
  -- or during a download) has simply ended, and the log keeps why.
  local function tell(refusal)
    if refusal == nil then
      ui.setShown(problem, false)
      return
    end
    local status = tonumber(refusal.statusCode) or 0
    local text
    if status == 0 then
      -- The browser's sign-in ended with the sign-in server's error: nothing was refused here.
      text = "The sign-in did not complete: the sign-in server sent back " .. refusal.details ..
        ". Choose your store to try again."
      backToList()
    elseif chosen ~= nil then
      text = "The sign-in failed: it was refused with HTTP " .. status .. ", " .. refusal.details ..
        ". Choose your store to try again."
      backToList()
    else
      text = "Your sign-in has ended. Sign in again to go on where you left off."
    end
    problem.props = {[P.Text] = text}
    ui.setShown(problem, true)
  end
  dataRoot.follow(p, Common.Model.AuthError, function(handle)
    tell(handle:get(Common.Model.AuthError))
  end)
  local root = dataRoot.entity()
  if fyrne.storage:has(root, Common.Model.AuthError) then
    tell(fyrne.storage:get(root, Common.Model.AuthError))
  end
end)

return SignInView
