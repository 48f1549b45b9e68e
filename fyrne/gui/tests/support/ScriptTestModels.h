#pragma once

#include <fyrne/TypeBuilder.h>
#include <fyrne/TypeDb.h>

#include <string>

namespace fyrne::gui::testing {

// The records the GUI script tests keep in their storage: a card with two fields and a badge
// with one.
struct Card {
  int count = 0;
  std::string title;
};
struct Badge {
  int level = 0;
};

// Registers both as the models "Card" and "Badge" of the module being bound.
inline void registerCardModels(TypeDb& typeDb) {
  typeDb.registerModel<Card>("Card", [](TypeBuilder<Card>& t) {
    t.bindField<&Card::count>("count");
    t.bindField<&Card::title>("title");
  });
  typeDb.registerModel<Badge>("Badge", [](TypeBuilder<Badge>& t) { t.bindField<&Badge::level>("level"); });
}

}  // namespace fyrne::gui::testing
