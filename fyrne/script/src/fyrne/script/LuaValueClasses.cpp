/*
 * Binds byte sizes and paths as Lua classes. Simple members forward straight to the C++ objects,
 * while the helpers above the binding functions handle what needs care: range limits, display
 * units that have no suffix, and lists that must become Lua tables. Display units cross the border
 * as plain numbers, so a unit from `guessUnit` can be passed back to `toString`.
 */
#include "fyrne/script/LuaValueClasses.h"

#include <string>
#include <string_view>

#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/script/LuaClassBinder.h"

namespace fyrne::script {

namespace {

using Unit = ByteSize::DisplayUnit;

// The twelve units with a size and a suffix.
bool isConcrete(unsigned int unit) {
  // Accepts 0 to 5 and 8 to 13; 6, 7 and everything from 14 up are refused.
  return unit <= 5 || (unit >= 8 && unit <= 13);
}

// Counts reach scripts as Int32: larger ones raise the integer error.
int byteSizeValue(const ByteSize& size) {
  // 2147483647 still passes and 2147483648 raises. Only the `value` getter has this limit;
  // `toString` works on the full size.
  if (size.value > 2147483647ULL) {
    throw ScriptError(std::string(errorText(LuaErrorCode::kIntegerOverflow)));
  }
  return static_cast<int>(size.value);
}

// A unit that is neither concrete nor automatic has no suffix; the core must not be asked for one.
std::string byteSizeText(const ByteSize& size, unsigned int unit, int precision) {
  // The automatic units are allowed here because the size is at hand to choose a real unit from.
  // The check has to come before the cast, since a script can pass any unsigned number.
  if (!isConcrete(unit) && unit != static_cast<unsigned int>(Unit::kAutoBinary) &&
      unit != static_cast<unsigned int>(Unit::kAutoDecimal)) {
    throw ScriptError("Invalid display unit");
  }
  return size.toString(static_cast<Unit>(unit), precision);
}

std::string_view suffixFor(unsigned int unit) {
  // Stricter than `byteSizeText`: with no size given, an automatic unit cannot be resolved to a
  // suffix, so it raises as well.
  if (!isConcrete(unit)) {
    throw ScriptError("Invalid display unit");
  }
  // The qualified name calls the core function; without it this function would be looked up first.
  return ByteSize::suffixFor(static_cast<Unit>(unit));
}

// Builds a new table on each read of `segments`, numbered from 1, so a script that changes the
// table leaves the path untouched.
Pushed pathSegments(const Path& path, lua_State* L) {
  lua_newtable(L);
  lua_Integer index = 0;
  for (std::string_view segment : path.segments()) {
    pushText(L, segment);
    lua_rawseti(L, -2, ++index);
  }
  return Pushed{1};
}

}  // namespace

void bindValueClasses(lua_State* L) {
  LuaClassBinder<ByteSize>(L, "ByteSize")
      .addConstructors([] { return ByteSize(); }, [](unsigned int count) { return ByteSize(count); })
      .addProperty("value", &byteSizeValue, [](ByteSize& size, unsigned int count) { size.value = count; })
      .addFunction("__tostring", [](const ByteSize& size) { return size.toString(Unit::kAutoBinary, 3); })
      .addFunction("toString", &byteSizeText)
      .addFunction("toNumber",
                   [](const ByteSize& size, unsigned int unit) { return size.toNumber(static_cast<Unit>(unit)); })
      .addFunction("guessUnit",
                   [](const ByteSize& size, bool decimal) { return static_cast<int>(size.guessUnit(decimal)); })
      .addStaticFunction("suffixFor", &suffixFor)
      .closePlainly();

  // `__tostring` gives an empty string for an invalid path instead of its text, so printing one
  // never fails or shows unusable text. `redactedUrl` is static and needs no Path object.
  LuaClassBinder<Path>(L, "Path")
      .addConstructors([] { return Path(); }, [](std::string_view text) { return Path(text); })
      .addProperty("device", [](const Path& path) { return path.device(); })
      .addProperty("root", [](const Path& path) { return path.root(); })
      .addProperty("valid", [](const Path& path) { return path.valid(); })
      .addProperty("empty", [](const Path& path) { return path.empty(); })
      .addProperty("isRelative", [](const Path& path) { return path.isRelative(); })
      .addProperty("isAbsolute", [](const Path& path) { return path.isAbsolute(); })
      .addProperty("hasDevice", [](const Path& path) { return path.hasDevice(); })
      .addProperty("segments", &pathSegments)
      .addProperty("fileName", [](const Path& path) { return path.fileName(); })
      .addProperty("fileNameWithoutExtension", [](const Path& path) { return path.fileNameWithoutExtension(); })
      .addProperty("fileExtension", [](const Path& path) { return path.fileExtension(); })
      .addFunction("__tostring", [](const Path& path) { return path.valid() ? path.text() : std::string_view(); })
      .addFunction("__eq", [](const Path& a, const Path& b) { return a == b; })
      .addFunction("getRelative", [](const Path& path, std::string_view text) { return path.getRelative(text); })
      .addFunction("getSibling", [](const Path& path, std::string_view name) { return path.getSibling(name); })
      .addFunction("getParent", [](const Path& path) { return path.getParent(); })
      .addFunction("makeAbsolute", [](const Path& path, const Path& base) { return path.makeAbsolute(base); })
      // An address as logs may name it: without its user part, query and fragment.
      .addStaticFunction("redactedUrl", [](std::string_view url) { return redactedUrl(url); })
      .closePlainly();
}

}  // namespace fyrne::script
