#pragma once

#include <cstddef>

// The two windowed-sinc kernel tables of the resampler. Both are filled by the first call of
// fillKernelTables(), which a reader makes before it reads them (the resampler in prepare(), off
// the device thread), and are read-only afterwards, so any thread may read them without locks.
// A process that plays no sound never computes them. Rows sum to 1 (to single-precision
// rounding), except low-pass row 0.

namespace fyrne::audio::detail {

inline constexpr std::size_t kLowPassRows = 1024;
inline constexpr std::size_t kLowPassTaps = 32;
inline constexpr std::size_t kInterpolationRows = 65536;
inline constexpr std::size_t kInterpolationTaps = 16;

// Low-pass kernels by cutoff: row i filters at i / 1024 of the Nyquist frequency, tap j weighs
// the sample j frames in the past, at the distance j - 16 from the kernel's centre (one more tap
// on the negative side). Row 0 is all zeros.
alignas(64) extern float lowPassKernelTable[kLowPassRows][kLowPassTaps];

// Interpolation kernels by fractional offset: row r interpolates at r / 65536, tap i weighs the
// sample at the distance i - 8 + r / 65536.
alignas(64) extern float interpolationKernelTable[kInterpolationRows][kInterpolationTaps];

// Fills both tables above on its first call, on the calling thread; later calls, from any
// thread, return once they are filled.
void fillKernelTables() noexcept;

// Compute the kernels into a table of the same shape; the two tables above are filled by them.
void computeLowPassKernels(float (&table)[kLowPassRows][kLowPassTaps]) noexcept;
void computeInterpolationKernels(float (&table)[kInterpolationRows][kInterpolationTaps]) noexcept;

}  // namespace fyrne::audio::detail
