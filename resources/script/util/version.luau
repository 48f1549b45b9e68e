-- The version text of a build, made from its AppData record: "Doravin 2.0.2 Build 92" for a
-- release build; debug and beta builds add the release name and the build hash, every build
-- its marks, and beta builds the build time and the environment.
local version = {}

function version.text(data)
  local parts = {string.format("%s %d.%d.%d", data.projectName, data.versionMajor, data.versionMinor,
    data.versionPatch)}
  local function add(text)
    parts[#parts + 1] = text
  end
  if data.isDebugVersion or data.isBetaVersion then
    add(string.format(' "%s" / %s', data.versionName, data.buildHash))
  end
  if data.isDeveloperVersion then
    add(" DEVELOPER")
  end
  if data.isDebugVersion then
    add(" DEBUG")
  end
  if data.isBetaVersion then
    add(" BETA")
  end
  if data.buildNumber > 0 then
    add(" Build " .. data.buildNumber)
  end
  if data.isBetaVersion then
    if data.buildTime ~= "" then
      add(" / " .. data.buildTime)
    end
    add(" - " .. data.environment)
  end
  return table.concat(parts)
end

-- Whether the build carries a mark that the status bar shows in its own colour.
function version.isMarked(data)
  return data.isDebugVersion or data.isBetaVersion or data.isDeveloperVersion
end

-- "Saved {time}" for a save time in seconds since 1970, in local time; "" without one.
function version.savedText(seconds)
  if seconds == nil then
    return ""
  end
  return "Saved " .. os.date("%Y-%m-%d %H:%M", math.floor(seconds))
end

return version
