#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/Hash.h"
#include "fyrne/fwd.h"

namespace fyrne {

// A file or resource location, parsed once into normalised UTF-8 text with "/" as the only
// separator: an optional device ("C", "res", a URL scheme) with its colon, a root ("", "/" or
// "//") and segments with "." and ".." folded away, each in Normalization Form C. A text that
// does not parse gives an invalid path, and every path derived from an invalid one is invalid.
// An address (a device and the root "//": "https://host/a.png?v=3#top") has its host as first
// segment, which no ".." removes; from its first "?" or "#" on, its query and fragment are kept
// byte for byte as written and are part of no segment, since they are its server's to read.
// Paths are values; the views returned by the queries live as long as the path.
class Path {
public:
  // An invalid path.
  Path() = default;
  // Parses `text`; see valid() for the outcome.
  Path(std::string_view text);     // NOLINT(google-explicit-constructor)
  Path(const char* text);          // NOLINT(google-explicit-constructor)
  Path(const std::string& text);   // NOLINT(google-explicit-constructor)

  // "/" for an empty device, device + ":/" for a valid device name, otherwise invalid.
  static Path makeRoot(std::string_view device);
  // Free text (a product name, say) made into a file or folder name that passes
  // checkPortable, or the empty string when no such name remains. Characters a folder name
  // cannot hold, leading periods, control characters and the bidirectional embedding, override
  // and isolate characters are dropped; a name of more than 255 bytes is shortened.
  static std::string makePortableName(std::string_view text);
  // `name` when it has at most `maxBytes` bytes; else its longest prefix that ends at a
  // character boundary and leaves room for "~" and 8 hexadecimal digits of the whole name's
  // FNV-1a hash, which keeps two long names with the same beginning apart.
  static std::string shortenName(std::string_view name, std::size_t maxBytes);

  bool valid() const noexcept { return m_valid; }
  // True for an invalid path and for the empty relative path.
  bool empty() const noexcept { return m_text.empty(); }
  // The normalised text; empty for an invalid path.
  std::string_view text() const noexcept { return m_text; }
  // The device name without its colon; empty when there is none.
  std::string_view device() const noexcept { return view(m_device); }
  // "", "/" or "//".
  std::string_view root() const noexcept { return view(m_root); }
  bool hasDevice() const noexcept { return m_device.first != m_device.second; }
  // A device and the root "//" ("https://host/a"); see the class comment.
  bool isAddress() const noexcept;
  // Valid and rooted ("C:/x", "res:/x", "//server"). "C:" and "res:x" are relative.
  bool isAbsolute() const noexcept;
  // Valid and without root.
  bool isRelative() const noexcept { return m_valid && m_root.first == m_root.second; }
  std::vector<std::string_view> segments() const;
  std::size_t segmentCount() const noexcept { return m_segments.size(); }
  // The last segment; empty when there is none. For an address the last name of its path
  // ("a.png" of "https://host/a.png?v=3"), empty when it has none but its host.
  std::string_view fileName() const noexcept;
  // The file name up to its last "."; empty when the only "." is its first character.
  std::string_view fileNameWithoutExtension() const noexcept;
  // The file name after its last "."; empty without a "." or when it ends with one.
  std::string_view fileExtension() const noexcept;
  // True when `other` is valid and equals a proper ancestor of this path.
  bool isChildOf(const Path& other) const;
  // Whether the path can name a file on every supported file system; the error names the
  // first rule broken. Callers include fyrne/Result.h.
  Result<Nothing> checkPortable() const;

  // This path with a relative part appended; the part may hold several names, "." and "..".
  // Appended to an address with a query or fragment, the part joins them: paths made from two
  // addresses stay apart (the textures of a picture at two addresses, say).
  Path getRelative(std::string_view part) const;
  Path getRelative(const char* part) const { return getRelative(std::string_view(part)); }
  Path getRelative(const std::string& part) const { return getRelative(std::string_view(part)); }
  // This path with its last segment replaced by `name`.
  Path getSibling(std::string_view name) const;
  // This path without its last segment; invalid when there is none.
  Path getParent() const;
  // The last segment's extension replaced by (or, for addExtension, extended with) `ext`.
  Path replaceExtension(std::string_view ext) const;
  Path addExtension(std::string_view ext) const;
  // This path under another device ("{}:{}"), or without device for an empty one.
  Path withPrefix(std::string_view device) const;
  // `other` read relative to this path: appended when it has no root, else taken as it is;
  // invalid when its device differs from this one's.
  Path resolve(const Path& other) const;
  // This path's segments placed under `base` (or under the root of base's device when base
  // is relative); this path's own device and root are dropped.
  Path makeAbsolute(const Path& base) const;
  // The part of this path below `base`, as a relative path; invalid when base does not lead.
  Path relativeTo(const Path& base) const;

  // Shorter names used by file-system and application code for the operations above.
  Path append(std::string_view part) const { return getRelative(part); }
  Path parent() const { return getParent(); }
  std::string_view filename() const noexcept { return fileName(); }
  std::string_view stem() const noexcept { return fileNameWithoutExtension(); }
  std::string_view extension() const noexcept { return fileExtension(); }

  // Same validity and byte-identical text; all invalid paths are equal.
  friend bool operator==(const Path& a, const Path& b) noexcept {
    return a.m_valid == b.m_valid && a.m_text == b.m_text;
  }

  // The 32-bit name hash (FNV-1a, bytes sign-extended) of the text; equal paths hash alike.
  std::uint32_t hash() const noexcept;

private:
  using Range = std::pair<std::size_t, std::size_t>;

  std::string_view view(Range range) const noexcept {
    return std::string_view(m_text).substr(range.first, range.second - range.first);
  }
  void parse(std::string_view input);
  void clear() noexcept;

  bool m_valid = false;
  std::string m_text;
  Range m_device{0, 0};
  Range m_root{0, 0};
  std::vector<Range> m_segments;
};

// Paths as keys of the dense containers hash with their own name hash.
template <>
struct Hash<Path> {
  std::uint64_t operator()(const Path& path) const noexcept { return path.hash(); }
};

}  // namespace fyrne

// "{}" writes the text, or "INVALID" for an invalid path.
template <>
struct fmt::formatter<fyrne::Path> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const fyrne::Path& path, FormatContext& ctx) const -> decltype(ctx.out()) {
    return fmt::formatter<std::string_view>::format(path.valid() ? path.text() : "INVALID", ctx);
  }
};
