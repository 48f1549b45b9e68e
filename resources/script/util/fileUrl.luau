-- File addresses of local paths: "file://" and the path with every byte but the unreserved
-- characters and "/" percent-encoded.
local fileUrl = {}

function fileUrl.of(path)
  local encoded = string.gsub(path, "[^%w%-%._~/]", function(character)
    return string.format("%%%02X", string.byte(character))
  end)
  return "file://" .. encoded
end

return fileUrl
