#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fyrne {

// The running system's version as "major.minor_build", taken from the kernel release
// (for "6.1.0-18-amd64": "6.1_0"); empty when it cannot be read. Never throws.
std::string getOsVersionString() noexcept;

namespace platform {

// Shapes a kernel release text ("6.1.0-18-amd64") as "major.minor_build"; empty when the
// text does not start with at least two numbers.
std::string osVersionFromRelease(std::string_view release);

// The absolute path of the running executable; empty when it cannot be read.
std::string executablePath();

// The operating system's 32-bit id of the calling thread.
std::uint32_t currentThreadId() noexcept;

}  // namespace platform
}  // namespace fyrne
