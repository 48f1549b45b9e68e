#include "fyrne/ByteSize.h"

#include "fyrne/Assert.h"
#include "fyrne/Logger.h"

#include <algorithm>
#include <iterator>

namespace fyrne {

unsigned long long ByteSize::rejectNegative() noexcept {
  try {
    getLogger("core")->warn("Tried to set ByteSize from negative value");
  } catch (...) {  // logging must not turn bad input into a crash
  }
  return 0;
}

std::string_view ByteSize::suffixFor(DisplayUnit unit) {
  switch (unit) {
    case DisplayUnit::kBytesBinary:
    case DisplayUnit::kBytesDecimal: return "B";
    case DisplayUnit::kKiB: return "KiB";
    case DisplayUnit::kMiB: return "MiB";
    case DisplayUnit::kGiB: return "GiB";
    case DisplayUnit::kTiB: return "TiB";
    case DisplayUnit::kPiB: return "PiB";
    case DisplayUnit::kkB: return "kB";
    case DisplayUnit::kMB: return "MB";
    case DisplayUnit::kGB: return "GB";
    case DisplayUnit::kTB: return "TB";
    case DisplayUnit::kPB: return "PB";
    case DisplayUnit::kAutoBinary:
    case DisplayUnit::kAutoDecimal: break;
  }
  FYRNE_ASSERT(false);
  return {};
}

namespace {

// q + r / divisor, each part converted separately so the fraction keeps its precision even
// for counts beyond the 53 bits of a double.
double divide(unsigned long long count, unsigned long long divisor) noexcept {
  return static_cast<double>(count % divisor) / static_cast<double>(divisor) +
         static_cast<double>(count / divisor);
}

int decimalDigits(unsigned long long number) noexcept {
  int digits = 0;
  for (; number != 0; number /= 10) {
    ++digits;
  }
  return digits;
}

}  // namespace

namespace detail {

ByteSizeText byteSizeText(ByteSize size, ByteSize::DisplayUnit unit, int precision) {
  using Unit = ByteSize::DisplayUnit;
  if (unit == Unit::kAutoBinary) {
    unit = size.guessUnit(false);
  } else if (unit == Unit::kAutoDecimal) {
    unit = size.guessUnit(true);
  }
  ByteSizeText text;
  text.suffix = ByteSize::suffixFor(unit);
  const unsigned long long divisor = ByteSize::rangeFor(unit).first;
  if (divisor == 0) {
    text.whole = size.value;
    return text;
  }
  text.whole = size.value / divisor;
  // A negative precision has no meaning; it is read as 0, the whole-unit form, rather than
  // handed to the formatter, which would throw.
  if (precision > 0) {
    text.fractional = true;
    text.quotient = divide(size.value, divisor);
    text.digits = std::max(precision, decimalDigits(text.whole));
  }
  return text;
}

}  // namespace detail

std::string ByteSize::toString(DisplayUnit unit, int precision) const {
  std::string result;
  detail::writeByteSizeText(std::back_inserter(result), detail::byteSizeText(*this, unit, precision));
  return result;
}

double ByteSize::toNumber(DisplayUnit unit) const noexcept {
  const unsigned long long divisor = rangeFor(unit).first;
  return divisor == 0 ? static_cast<double>(value) : divide(value, divisor);
}

}  // namespace fyrne
