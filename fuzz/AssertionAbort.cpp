// Linked into every target: a failed assertion prints its report and aborts, so libFuzzer saves
// the input and prints the stack. Without it the check ends the process with exit code 1 and
// the fuzzer stops without a finding.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "fyrne/Assert.h"

namespace {

const std::shared_ptr<fyrne::debug::AssertionListener> gAbortOnAssertion =
    fyrne::debug::addAssertionListener([](std::string_view report) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
      std::abort();
    });

}  // namespace
