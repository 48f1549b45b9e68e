#pragma once

namespace fyrne {

// The value of operations that succeed without a result: a Result<Nothing> holds it.
// Deliberately without comparison operators: as a registered value it has no equality.
struct Nothing {};

}  // namespace fyrne
