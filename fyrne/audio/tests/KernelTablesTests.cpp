#include "fyrne/audio/detail/KernelTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "support/MainStart.h"

namespace fyrne::audio::detail {
namespace {

std::span<const float> lowPassRow(std::size_t i) {
  fillKernelTables();
  return lowPassKernelTable[i];
}

std::span<const float> interpolationRow(std::size_t r) {
  fillKernelTables();
  return interpolationKernelTable[r];
}

// A value in millionths, rounded to the nearest.
long long millionths(float value) {
  return std::llround(static_cast<double>(value) * 1e6);
}

// FNV-1a, 64 bits, over the bytes of a table.
unsigned long long fnv1a(const void* data, std::size_t size) {
  unsigned long long hash = 0xcbf29ce484222325ull;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  }
  return hash;
}

// The checksums of the tables as computed on x86-64 with glibc's sin and cosh.
constexpr unsigned long long kLowPassChecksum = 0x4581682f31ffad54ull;
constexpr unsigned long long kInterpolationChecksum = 0x503cb7baf958b633ull;

// The kernels written out again from their definition, a row at a time: a tap is the window
// times the sinc in double precision, stored as a float; the row is scaled by the inverse of its
// float sum.
std::vector<float> referenceKernel(double centre, double cutoff, std::size_t taps) {
  const double pi = 3.141592653589793;
  const double beta = 9.6377;
  const double half = static_cast<double>(taps / 2);
  std::vector<float> row(taps, 0.0f);
  if (std::abs(cutoff) < 1e-10) {
    return row;
  }
  const double edge = 1.0 / std::cosh(beta);
  float sum = 0.0f;
  for (std::size_t i = 0; i < taps; ++i) {
    const double distance = static_cast<double>(i) + centre;
    const double t = distance * pi * cutoff;
    const double sinc = distance == 0.0 ? 1.0 : std::sin(t) / t;
    const double x = distance / half;
    const double w = x >= 1.0 ? 0.0 : std::cosh(std::sqrt(1.0 - x * x) * beta) * edge;
    row[i] = static_cast<float>(w * sinc);
    sum += row[i];
  }
  const float scale = 1.0f / sum;
  for (float& tap : row) {
    tap *= scale;
  }
  return row;
}

std::vector<float> referenceLowPassRow(std::size_t i) {
  return referenceKernel(-16.0, static_cast<double>(i) / 1024.0, kLowPassTaps);
}

std::vector<float> referenceInterpolationRow(std::size_t r) {
  return referenceKernel(static_cast<double>(r) / 65536.0 - 8.0, 1.0, kInterpolationTaps);
}

// Nothing computes the tables before main; the first fill does.
TEST(KernelTablesTest, FilledOnFirstUseOnly) {
  EXPECT_FALSE(test::lowPassTableFilledAtMainStart());
  fillKernelTables();
  EXPECT_GT(lowPassKernelTable[kLowPassRows - 1][16], 0.99f);
}

TEST(KernelTablesTest, TellingRows) {
  fillKernelTables();
  struct Case {
    const char* table;
    std::size_t row;
    std::size_t tap;
    long long expected;  // millionths
  };
  const Case cases[] = {
      {"low-pass", 512, 16, 499996},      {"low-pass", 512, 15, 312366},
      {"low-pass", 512, 17, 312366},      {"low-pass", 512, 13, -89432},
      {"low-pass", 512, 19, -89432},      {"low-pass", 1023, 16, 999023},
      {"low-pass", 1023, 15, 958},        {"low-pass", 1023, 17, 958},
      {"interpolation", 0, 8, 1000000},   {"interpolation", 32768, 7, 624727},
      {"interpolation", 32768, 8, 624727}, {"interpolation", 32768, 6, -178862},
      {"interpolation", 32768, 9, -178862}, {"interpolation", 32768, 0, -79},
      {"interpolation", 32768, 15, -79},  {"interpolation", 65535, 7, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.table << " row " << c.row << " tap " << c.tap);
    const bool lowPass = std::string_view(c.table) == "low-pass";
    const float value = lowPass ? lowPassKernelTable[c.row][c.tap] : interpolationKernelTable[c.row][c.tap];
    EXPECT_EQ(millionths(value), c.expected);
  }

  for (float tap : lowPassRow(0)) {
    EXPECT_EQ(tap, 0.0f);
  }
  // Row 512 halves the band: the sinc vanishes at even distances from the centre, and the row
  // mirrors about tap 16 (tap 0, at distance -16, has no partner).
  for (std::size_t k = 1; k < 16; ++k) {
    SCOPED_TRACE(::testing::Message() << "low-pass row 512 distance " << k);
    EXPECT_EQ(lowPassKernelTable[512][16 - k], lowPassKernelTable[512][16 + k]);
    if (k % 2 == 0) {
      EXPECT_EQ(millionths(lowPassKernelTable[512][16 + k]), 0);
    }
  }
  // Whole offsets reproduce the sample; sines of whole multiples of pi leave tiny residues.
  for (std::size_t i = 0; i < kInterpolationTaps; ++i) {
    SCOPED_TRACE(::testing::Message() << "interpolation tap " << i);
    if (i != 8) {
      EXPECT_EQ(millionths(interpolationKernelTable[0][i]), 0);
    }
    EXPECT_EQ(interpolationKernelTable[32768][i], interpolationKernelTable[32768][15 - i]);
  }
}

TEST(KernelTablesTest, EveryRowSumsToOne) {
  // The taps are normalised in single precision: a row's exact sum stays within a few float
  // steps of 1.
  const double tolerance = 1e-6;
  for (std::size_t i = 1; i < kLowPassRows; ++i) {
    double sum = 0.0;
    for (float tap : lowPassRow(i)) {
      sum += tap;
    }
    ASSERT_NEAR(sum, 1.0, tolerance) << "low-pass row " << i;
    // The window's edge is not zero, so the extra tap at distance -16 always carries weight.
    ASSERT_NE(lowPassKernelTable[i][0], 0.0f) << "low-pass row " << i;
  }
  for (std::size_t r = 0; r < kInterpolationRows; ++r) {
    double sum = 0.0;
    for (float tap : interpolationRow(r)) {
      sum += tap;
    }
    ASSERT_NEAR(sum, 1.0, tolerance) << "interpolation row " << r;
  }
}

TEST(KernelTablesTest, MatchTheDefinitionBitForBit) {
  auto sameBits = [](std::span<const float> table, const std::vector<float>& reference) {
    return std::memcmp(table.data(), reference.data(), reference.size() * sizeof(float)) == 0;
  };
  // Both ends, the telling rows and a spread of others: about 130 low-pass rows and 260
  // interpolation rows.
  for (std::size_t i = 0; i < kLowPassRows; i += (i < 4 || i > 1019) ? 1 : 8) {
    EXPECT_TRUE(sameBits(lowPassRow(i), referenceLowPassRow(i))) << "low-pass row " << i;
  }
  for (std::size_t r : {std::size_t{0}, std::size_t{1}, std::size_t{32768}, std::size_t{65534}, std::size_t{65535}}) {
    EXPECT_TRUE(sameBits(interpolationRow(r), referenceInterpolationRow(r))) << "interpolation row " << r;
  }
  for (std::size_t r = 97; r < kInterpolationRows; r += 251) {
    EXPECT_TRUE(sameBits(interpolationRow(r), referenceInterpolationRow(r))) << "interpolation row " << r;
  }
}

TEST(KernelTablesTest, Checksums) {
  fillKernelTables();
  EXPECT_EQ(fnv1a(lowPassKernelTable, sizeof(lowPassKernelTable)), kLowPassChecksum);
  EXPECT_EQ(fnv1a(interpolationKernelTable, sizeof(interpolationKernelTable)), kInterpolationChecksum);
}

// The tables are filled once and then read from any thread without locks; under
// ThreadSanitizer this shows that the threads asking for them at once see them filled and that
// nothing writes them afterwards.
TEST(KernelTablesTest, ReadFromFourThreadsAtOnce) {
  std::vector<unsigned long long> lowPass(4);
  std::vector<unsigned long long> interpolation(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      fillKernelTables();
      lowPass[k] = fnv1a(lowPassKernelTable, sizeof(lowPassKernelTable));
      interpolation[k] = fnv1a(interpolationKernelTable, sizeof(interpolationKernelTable));
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(lowPass[k], kLowPassChecksum);
    EXPECT_EQ(interpolation[k], kInterpolationChecksum);
  }
}

}  // namespace
}  // namespace fyrne::audio::detail
