#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fyrne/gui/Angle.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/StyleNameSet.h"

namespace fyrne::gui {

// The text forms of the GUI values that documents and style sheets write. Numbers are read as
// the C library's "%f" reads them, without the process locale: white space before the number
// is skipped, the longest number prefix is taken, and text after it is ignored ("12px" is 12).
// Numbers are written as the shortest text that reads back to the same float ("12", "0.5").

// "50%" percent, "stretch", "fit-content", "max-content" and "auto" (exactly so: "Auto" is no
// keyword), the empty text undefined, any other text a number of points. Absent when no number
// is read ("px", "%").
std::optional<Length> parseLength(std::string_view text);
// "12", "50%", the keywords above, and the empty text for kUndefined (and any unknown unit).
std::string toString(const Length& length);

// A text longer than two bytes that ends with "deg" is degrees ("90deg"), any other a number of
// radians ("1.5"). Absent when no number is read ("deg", "").
std::optional<Angle> parseAngle(std::string_view text);
// "90deg" for degrees, the bare number for radians.
std::string toString(const Angle& angle);

// The names between single blanks (0x20; other white space belongs to the names), empty pieces
// skipped; a name given twice keeps the place of its last occurrence ("a b a" is b, a). Absent
// when the text names more than StyleNameSet::kCapacity distinct names.
std::optional<StyleNameSet> parseStyleNameSet(std::string_view text);
// The names in set order joined by single blanks.
std::string toString(const StyleNameSet& names);

}  // namespace fyrne::gui
