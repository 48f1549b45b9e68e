/*
 * Binds the slot and document classes through which Lua scripts walk and change the element tree.
 * Reading members forward to the slot or document, while the two `create` members build an element
 * from a tag, an element type or a factory argument, with the context owner fixing where it is
 * made. A slot's `create` also appends the result, whereas a document's returns it detached.
 * Elements are attached to a slot by `create` and `append` after a check that both sides share a
 * registry. Keys that name no member go to indexSlot, which reads them as child positions.
 */
#include "script/GuiScriptTree.h"

#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaStack.h>

#include <lua.hpp>

#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "script/GuiScriptConversions.h"
#include "script/LuaStyle.h"
#include "script/ScriptElementTypes.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;
using script::Pushed;
using Slot = Element::Slot;

// A new element of the tag or type at `index` in the context owner's DOM, detached; raises
// when the argument names no tag with a set-up function.
Element createTagged(const Element& contextOwner, lua_State* L, int index) {
  // An argument that names nothing becomes the empty tag. That case, a tag that cannot be created
  // and an invalid context owner all end in the same error below.
  const TagId tag = readElementTypeOrTag(L, index).value_or(TagId{});
  Element element;
  if (contextOwner.isValid()) {
    element = Element::create(contextOwner.registry(), tag, contextOwner.entity());
  }
  if (!element.isValid()) {
    throw script::ScriptError("Invalid argument, expected bound ElementType or Tag");
  }
  return element;
}

// The value at `index` as a reference in the state; empty for none and nil.
script::ScriptRef argumentRef(lua_State* L, int index) {
  return lua_isnoneornil(L, index) ? script::ScriptRef() : script::ScriptRef(L, index);
}

// One step of `for child in pairs(slot)`: the child at the position, read anew at each step.
Pushed slotStep(const Element& target, int& position, lua_State* L) {
  // The slot is rebuilt from its target on each step. If the body removes child 0 while visiting
  // it, the former child 1 moves to 0 and the loop, now at 1, passes over it.
  const Element child = Slot{target, target}.at(position);
  if (!child.isValid()) {
    return Pushed{0};
  }
  ++position;
  script::detail::throwOnPushError(script::pushObject(L, child));
  return Pushed{1};
}

// Entity ids have meaning within their own registry, so an element of another one must not be
// linked into this slot's tree.
bool sameWindow(const Slot& slot, const Element& element) {
  return element.registry() == slot.target().registry();
}

// The 32-bit integer at the start of the text: blanks skipped, an optional sign, decimal
// digits; what follows is ignored.
std::optional<std::int32_t> leadingInteger(std::string_view text) {
  std::size_t at = 0;
  // std::from_chars skips no blanks, so that is done here. The cast is needed because std::isspace
  // is undefined for negative char values.
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
    ++at;
  }
  // std::from_chars takes a minus sign but no plus, so the plus is stepped over by hand. Without
  // the inner test "+-3" would then read as -3.
  if (at < text.size() && text[at] == '+') {
    ++at;
    if (at < text.size() && text[at] == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const char* first = text.data() + at;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // " +7px" gives 7, "-2" gives -2 and "1.5" gives 1. "px" has no digits and "2147483648" is one
  // past the 32-bit range, so both give nothing.
  if (error != std::errc{} || end == first) {
    return std::nullopt;
  }
  return value;
}

// The closures for `create` capture the context owner by value, because they run long after the
// reference passed here has gone.
void bindSlot(lua_State* L, const Element& contextOwner) {
  LuaClassBinder<Slot>(L, "GuiElementSlot")
      .addFunction("__len", [](const Slot& self) { return self.size(); })
      .addFunction("__pairs",
                   [](const Slot& self, lua_State* S) {
                     // An invalid slot hands the iterator an empty element instead of asking the
                     // slot for its target.
                     const Element target = self.valid() ? self.target() : Element{};
                     script::pushFunction(S, "GuiElementSlot iterator", [target, position = 0](lua_State* T) mutable {
                       return slotStep(target, position, T);
                     });
                     return Pushed{1};
                   })
      .addIndexFallback([](const Slot& self, script::ScriptRef, lua_State* S) { return indexSlot(self, S, 2); })
      .addProperty("valid", [](const Slot& self) { return self.valid(); })
      .addProperty("size", [](const Slot& self) { return self.size(); })
      .addProperty("empty", [](const Slot& self) { return self.empty(); })
      .addProperty("front", [](const Slot& self) { return self.front(); })
      .addProperty("back", [](const Slot& self) { return self.back(); })
      .addFunction("create",
                   [contextOwner](const Slot& self, lua_State* S) {
                     // Tested first so that an invalid slot does not run the script's factory.
                     if (!self.valid()) {
                       return Element{};
                     }
                     Element element;
                     if (isElementTypeOrTag(S, 2)) {
                       element = createTagged(contextOwner, S, 2);
                     } else {
                       element = createFactoryElement(contextOwner, argumentRef(S, 2), S);
                     }
                     // A factory may return an invalid element or one of another registry. Such a
                     // result is not appended but is still returned, so a returned element need
                     // not be a child of this slot.
                     if (element.isValid() && sameWindow(self, element)) {
                       self.append(element);
                     }
                     return element;
                   })
      .addFunction("append",
                   [](const Slot& self, const Element& element) {
                     // An element of another window is ignored without an error, unlike the
                     // document's `create`, which raises for a document of another window.
                     if (sameWindow(self, element)) {
                       self.append(element);
                     }
                   })
      .addFunction("remove", [](const Slot& self, const Element& element) { return self.remove(element); })
      .addFunction("replace", [](const Slot& self, const Element& old,
                                 const Element& replacement) { self.replace(old, replacement); })
      .addFunction("clear", [](const Slot& self) { self.clear(); })
      .addFunction("findById",
                   [](const Slot& self, std::string_view id, lua_State* S) -> std::optional<Element> {
                     // The optional third argument follows Lua truth: absent, nil and false search
                     // shallowly, while any other value, 0 included, searches deep.
                     const bool deep = !lua_isnoneornil(S, 3) && lua_toboolean(S, 3) != 0;
                     const Element found = self.findById(id, deep);
                     // A miss becomes nil here, so scripts can test the result directly; the
                     // document's findById passes on the element it gets.
                     return found.isValid() ? std::optional<Element>(found) : std::nullopt;
                   })
      .closePlainly();
}

void bindDocument(lua_State* L, const Element& contextOwner) {
  LuaClassBinder<Document>(L, "GuiDocument")
      .addProperty("valid", [](const Document& self) { return self.isValid(); })
      .addProperty("root", [](const Document& self) { return self.root(); })
      .addFunction(
          "getStyle", [](const Document& self, std::string_view name) { return LuaStyle{self.getStyle(name)}; },
          [](const Document& self, std::string_view name, std::string_view state) {
            return LuaStyle{self.getStyle(name, state)};
          })
      .addFunction("findById", [](const Document& self, std::string_view id) { return self.findById(id); })
      .addFunction("create",
                   [contextOwner](const Document& self, lua_State* S) {
                     // A document kept after its window closed makes nothing; one of another
                     // window cannot receive elements of this state's window.
                     if (!self.isValid()) {
                       return Element{};
                     }
                     if (!(self == contextOwner.document())) {
                       throw script::ScriptError("Document belongs to another window");
                     }
                     if (isElementTypeOrTag(S, 2)) {
                       return createTagged(contextOwner, S, 2);
                     }
                     return createFactoryElement(contextOwner, argumentRef(S, 2), S);
                   })
      .closePlainly();
}

}  // namespace

std::optional<Element> indexSlot(const Slot& slot, lua_State* L, int key) {
  if (!slot.valid()) {
    return std::nullopt;
  }
  const int type = lua_type(L, key);
  // Strings and numbers are the types lua_tolstring turns into text. For others it returns null,
  // from which no string_view may be built.
  if (type != LUA_TSTRING && type != LUA_TNUMBER) {
    return std::nullopt;
  }
  // A copy turns a number into its text without changing the key itself.
  lua_pushvalue(L, key);
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  // Parsed before the pop, since the text belongs to the copied stack value. The result is a plain
  // integer and needs nothing from the stack afterwards.
  const std::optional<std::int32_t> position = leadingInteger(std::string_view(text, length));
  lua_pop(L, 1);
  if (!position) {
    return std::nullopt;
  }
  return slot.at(*position);
}

void bindTreeClasses(lua_State* L, const Element& contextOwner) {
  bindSlot(L, contextOwner);
  bindDocument(L, contextOwner);
}

}  // namespace fyrne::gui::detail
