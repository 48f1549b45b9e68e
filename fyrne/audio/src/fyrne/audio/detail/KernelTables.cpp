#include "fyrne/audio/detail/KernelTables.h"

#include <cmath>

namespace fyrne::audio::detail {

alignas(64) float lowPassKernelTable[kLowPassRows][kLowPassTaps];
alignas(64) float interpolationKernelTable[kInterpolationRows][kInterpolationTaps];

namespace {

constexpr double kPi = 3.141592653589793;
// Shape of the cosh window; its edge value 1 / cosh(kBeta) is about 0.00013.
constexpr double kBeta = 9.6377;

// The cosh window at the normalised position x; zero from x = 1 on (only the positive side
// can reach it, and no tap of either table does).
double window(double x, double edge) {
  return x >= 1.0 ? 0.0 : std::cosh(std::sqrt(1.0 - x * x) * kBeta) * edge;
}

// Scales the row so that its taps sum to 1, with the sum and the scale in single precision.
template <std::size_t N>
void normalise(float (&row)[N], float sum) {
  const float scale = 1.0f / sum;
  for (float& tap : row) {
    tap *= scale;
  }
}

}  // namespace

void computeLowPassKernels(float (&table)[kLowPassRows][kLowPassTaps]) noexcept {
  for (std::size_t i = 0; i < kLowPassRows; ++i) {
    float(&row)[kLowPassTaps] = table[i];
    const double cutoff = static_cast<double>(i) * 0x1p-10;
    if (cutoff > -1e-10 && cutoff < 1e-10) {
      for (float& tap : row) {
        tap = 0.0f;
      }
      continue;
    }
    const double edge = 1.0 / std::cosh(kBeta);
    float sum = 0.0f;
    for (std::size_t j = 0; j < kLowPassTaps; ++j) {
      const double d = static_cast<double>(j) - 16.0;
      double sinc = 1.0;
      if (d != 0.0) {
        const double t = (d * kPi) * cutoff;
        sinc = std::sin(t) / t;
      }
      row[j] = static_cast<float>(window(d * 0.0625, edge) * sinc);
      sum += row[j];
    }
    normalise(row, sum);
  }
}

void computeInterpolationKernels(float (&table)[kInterpolationRows][kInterpolationTaps]) noexcept {
  for (std::size_t r = 0; r < kInterpolationRows; ++r) {
    float(&row)[kInterpolationTaps] = table[r];
    const double offset = static_cast<double>(r) * 0x1p-16 - 8.0;
    const double edge = 1.0 / std::cosh(kBeta);
    float sum = 0.0f;
    for (std::size_t i = 0; i < kInterpolationTaps; ++i) {
      const double h = static_cast<double>(i) + offset;
      double sinc = 1.0;
      if (h != 0.0) {
        const double t = h * kPi;
        sinc = std::sin(t) / t;
      }
      row[i] = static_cast<float>(window(h * 0.125, edge) * sinc);
      sum += row[i];
    }
    normalise(row, sum);
  }
}

void fillKernelTables() noexcept {
  // Computing them takes tens of milliseconds: they are made when the first resampler is.
  [[maybe_unused]] static const bool filled = [] {
    computeLowPassKernels(lowPassKernelTable);
    computeInterpolationKernels(interpolationKernelTable);
    return true;
  }();
}
}  // namespace fyrne::audio::detail
