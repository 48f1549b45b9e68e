#pragma once

// Registration of the static prop and tag records: one function per record fills it once and
// enters it into GuiDb::instance(); calling it again finds the record filled and changes nothing.

#include <fyrne/Any.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/PropType.h>

#include <optional>
#include <string_view>
#include <utility>

namespace fyrne::gui {

// The tag whose own props are being registered (they take it as owner); null outside.
const ElementType* registrationScope() noexcept;

struct PropOptions {
  bool hidden = false;  // leave the prop out of the scripts' table of props
};

// Fills a zero-filled record once and adds it; `name` must be static text.
void registerPropRecord(PropType& record, std::string_view name, const TypeInfo& valueType, Any defaultValue,
                        const PropOptions& options);

template <typename T>
void registerPropType(PropType& record, std::string_view name, std::optional<T> defaultValue = std::nullopt,
                      const PropOptions& options = {}) {
  Any value;
  if (defaultValue) {
    value = Any(std::move(*defaultValue));
  }
  registerPropRecord(record, name, fyrne::detail::typeRecord<T>(), std::move(value), options);
}

struct TagOptions {
  PropId textProp{};
  ElementType::SetUp setUp = nullptr;
  // Registers the tag's own props while the tag is the registration scope.
  void (*registerProps)() = nullptr;
};

// Fills a zero-filled record once and adds it; `name` must be static text. The tags "script",
// "#root", "#modal", "observer" and "positioner" are internal; others take the flag from the
// registration scope.
void registerElementType(ElementType& record, std::string_view name, const TagOptions& options);

}  // namespace fyrne::gui
