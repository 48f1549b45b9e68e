#pragma once

// What the audio test program's own main saw before it did anything else.

namespace fyrne::audio::test {

// Whether the last low-pass kernel row was already filled when main began.
bool lowPassTableFilledAtMainStart() noexcept;

}  // namespace fyrne::audio::test
