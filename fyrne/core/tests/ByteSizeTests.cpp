#include "fyrne/ByteSize.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace fyrne {
namespace {

using Unit = ByteSize::DisplayUnit;

constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();

static_assert(sizeof(ByteSize) == 8);

TEST(ByteSizeTests, ConstructionKeepsNonNegativeCountsAndOrdersThemUnsigned) {
  EXPECT_EQ(ByteSize().value, 0u);
  EXPECT_EQ(ByteSize(), ByteSize(0u));
  EXPECT_EQ(ByteSize(2147483647).value, 2147483647u);
  EXPECT_EQ(ByteSize(9223372036854775807LL).value, 9223372036854775807ULL);
  EXPECT_EQ(ByteSize(4294967295u).value, 4294967295u);
  EXPECT_EQ(ByteSize(kMax).value, kMax);
  EXPECT_EQ(ByteSize(std::size_t{42}).value, 42u);
  EXPECT_LT(ByteSize(1u), ByteSize(1ULL << 63));
  EXPECT_LT(ByteSize(9223372036854775807LL), ByteSize(kMax));

  ByteSize size;
  size.value = 1536;
  EXPECT_EQ(size, ByteSize(1536));
}

// Sizes arrive signed from outside; a negative one must not read back as an enormous count.
TEST(ByteSizeTests, NegativeSignedCountsBecomeZero) {
  EXPECT_EQ(ByteSize(-1).value, 0u);
  EXPECT_EQ(ByteSize(-1LL).value, 0u);
  EXPECT_EQ(ByteSize(std::numeric_limits<long long>::min()).value, 0u);
  EXPECT_EQ(ByteSize(static_cast<short>(-5)).value, 0u);
}

TEST(ByteSizeTests, UnitRangesAndSuffixes) {
  struct Case {
    Unit unit;
    unsigned long long lower;
    unsigned long long upper;
    std::string_view suffix;
  };
  const Case cases[] = {
      {Unit::kBytesBinary, 0, 1024, "B"},
      {Unit::kKiB, 1ULL << 10, 1ULL << 20, "KiB"},
      {Unit::kMiB, 1ULL << 20, 1ULL << 30, "MiB"},
      {Unit::kGiB, 1ULL << 30, 1ULL << 40, "GiB"},
      {Unit::kTiB, 1ULL << 40, 1ULL << 50, "TiB"},
      {Unit::kPiB, 1ULL << 50, kMax, "PiB"},
      {Unit::kBytesDecimal, 0, 1000, "B"},
      {Unit::kkB, 1000, 1000000, "kB"},
      {Unit::kMB, 1000000, 1000000000, "MB"},
      {Unit::kGB, 1000000000, 1000000000000, "GB"},
      {Unit::kTB, 1000000000000, 1000000000000000, "TB"},
      {Unit::kPB, 1000000000000000, kMax, "PB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(ByteSize::rangeFor(c.unit), ByteSize::Range(c.lower, c.upper));
    EXPECT_EQ(ByteSize::unitRange(c.unit), ByteSize::rangeFor(c.unit));
    EXPECT_EQ(ByteSize::suffixFor(c.unit), c.suffix);
  }
  for (int notAUnit : {6, 7, 14, 15, 16, 17, 31, 32, 33, -1}) {
    SCOPED_TRACE(notAUnit);
    EXPECT_EQ(ByteSize::rangeFor(static_cast<Unit>(notAUnit)), ByteSize::Range(0, 0));
  }
}

TEST(ByteSizeTests, GuessUnitPicksTheRangeHoldingTheCount) {
  struct Case {
    unsigned long long count;
    Unit binary;
    Unit decimal;
  };
  const Case cases[] = {
      {0, Unit::kBytesBinary, Unit::kBytesDecimal},
      {999, Unit::kBytesBinary, Unit::kBytesDecimal},
      {1000, Unit::kBytesBinary, Unit::kkB},
      {1023, Unit::kBytesBinary, Unit::kkB},
      {1024, Unit::kKiB, Unit::kkB},
      {1048575, Unit::kKiB, Unit::kMB},
      {1ULL << 50, Unit::kPiB, Unit::kPB},
      {kMax - 1, Unit::kPiB, Unit::kPB},
      {kMax, Unit::kBytesBinary, Unit::kBytesBinary},  // in no range: the binary byte unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(ByteSize(c.count).guessUnit(false), c.binary);
    EXPECT_EQ(ByteSize(c.count).guessUnit(true), c.decimal);
  }
}

TEST(ByteSizeTests, LogTextAndDecimalTextOfTypicalCounts) {
  struct Case {
    unsigned long long count;
    std::string logText;
    std::string decimalText;
  };
  const Case cases[] = {
      {0, "0 B", "0 B"},
      {999, "999 B", "999 B"},
      {1000, "1000 B", "1 kB"},
      {1023, "1023 B", "1.02 kB"},
      {1024, "1 KiB", "1.02 kB"},
      {1536, "1.5 KiB", "1.54 kB"},
      {1048575, "1024 KiB", "1.05 MB"},  // 1023.999 rounds to four digits, not to 1 MiB
      {1234567, "1.18 MiB", "1.23 MB"},
      {123456789, "118 MiB", "123 MB"},
      {1610612736, "1.5 GiB", "1.61 GB"},
      {1000000000000, "931 GiB", "1 TB"},
      {999 * 1024 + 1000, "1e+03 KiB", "1.02 MB"},  // 999.977 rounds to 1000 at three digits
      {999999, "977 KiB", "1e+03 kB"},
      {kMax, "18446744073709551615 B", "18446744073709551615 B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const ByteSize size(c.count);
    EXPECT_EQ(fmt::format("{}", size), c.logText);
    EXPECT_EQ(size.toString(Unit::kAutoBinary, 3), c.logText);
    EXPECT_EQ(size.toString(Unit::kAutoDecimal, 3), c.decimalText);
  }
  EXPECT_EQ(fmt::format("took {} at {}/s", ByteSize(1536u), ByteSize(0u)), "took 1.5 KiB at 0 B/s");
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:>8}"), ByteSize(1u)), fmt::format_error);
}

TEST(ByteSizeTests, ToStringInAGivenUnitAndPrecision) {
  struct Case {
    unsigned long long count;
    Unit unit;
    int precision;
    std::string expected;
  };
  const Case cases[] = {
      {1536, Unit::kKiB, 0, "1 KiB"},  // whole units truncate
      {1536, Unit::kKiB, 3, "1.5 KiB"},
      {1536, Unit::kMiB, 3, "0.00146 MiB"},  // quotient 0: the precision alone counts
      {0, Unit::kKiB, 3, "0 KiB"},
      {1500, Unit::kBytesDecimal, 3, "1500 B"},  // byte units never divide
      {1536, Unit::kAutoDecimal, 0, "1 kB"},
      {1536000, Unit::kAutoDecimal, 2, "1.5 MB"},
      {12345678, Unit::kAutoDecimal, 2, "12 MB"},
      {123456789012, Unit::kGiB, 1, "115 GiB"},  // never fewer digits than the whole part
      {1536, Unit::kKiB, -2, "1 KiB"},           // a negative precision reads as 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ByteSize(c.count).toString(c.unit, c.precision), c.expected);
  }
}

TEST(ByteSizeTests, ToNumberDividesByTheUnitSize) {
  const ByteSize size(1536u);
  EXPECT_DOUBLE_EQ(size.toNumber(Unit::kKiB), 1.5);
  EXPECT_DOUBLE_EQ(size.toNumber(Unit::kkB), 1.536);
  EXPECT_DOUBLE_EQ(size.toNumber(Unit::kAutoBinary), 1536.0);
  EXPECT_DOUBLE_EQ(size.toNumber(Unit::kAutoDecimal), 1536.0);
  EXPECT_DOUBLE_EQ(size.toNumber(Unit::kBytesDecimal), 1536.0);
  EXPECT_DOUBLE_EQ(size.toNumber(static_cast<Unit>(6)), 1536.0);
  EXPECT_DOUBLE_EQ(ByteSize(kMax).toNumber(Unit::kPiB), 16384.0);
}

TEST(ByteSizeDeathTest, SuffixOfAnAutomaticUnitOrANonUnitEndsTheProcess) {
  EXPECT_EXIT((void)ByteSize::suffixFor(Unit::kAutoBinary), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT((void)ByteSize::suffixFor(static_cast<Unit>(6)), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT((void)ByteSize(5u).toString(static_cast<Unit>(14), 3), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fyrne
