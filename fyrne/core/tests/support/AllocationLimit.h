#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/SanitizedAllocator.h"

namespace fyrne::testing {

// A limit on what a death test's child may allocate, for tests showing that input which declares
// huge sizes makes the code allocate nothing of that size. Made in the test before EXPECT_EXIT;
// the child calls apply() first.
//
// Plain builds limit the child's address space to what it maps already plus `bytes`, so every
// allocation beyond fails. The sanitizers' runtimes reserve far more address space than that
// leaves; their allocators take a limit of their own instead, read only when a process starts:
// there the test's children start afresh (the "threadsafe" death-test style) with
// max_allocation_size_mb and allocator_may_return_null=1 added to the sanitizer's options, and
// every single request above `bytes` fails (malloc returns null, as under the address-space
// limit; operator new makes the sanitizer report and end the child). The child's leak check is
// off: it ends with std::exit, its callers' frames still holding what they allocated.
class AllocationLimit {
public:
  explicit AllocationLimit(unsigned long long bytes) : m_bytes(bytes) {
#ifdef FYRNE_TESTING_SANITIZED_ALLOCATOR
#if defined(__SANITIZE_THREAD__)
    m_variable = "TSAN_OPTIONS";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    m_variable = "TSAN_OPTIONS";
#endif
#endif
    if (const char* options = std::getenv(m_variable)) {
      m_previous = options;
    }
    const unsigned long long megabytes = (bytes >> 20) > 0 ? bytes >> 20 : 1;
    const std::string options = m_previous.value_or("") + ":allocator_may_return_null=1:detect_leaks=0" +
                                ":max_allocation_size_mb=" + std::to_string(megabytes);
    setenv(m_variable, options.c_str(), 1);
    m_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  }
  ~AllocationLimit() {
#ifdef FYRNE_TESTING_SANITIZED_ALLOCATOR
    if (m_previous) {
      setenv(m_variable, m_previous->c_str(), 1);
    } else {
      unsetenv(m_variable);
    }
    GTEST_FLAG_SET(death_test_style, m_style);
#endif
  }
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

  // In the child: sets the address-space limit, or checks that the allocator's limit is in
  // effect (the child exits with 3 if a request above it succeeds).
  void apply() const {
#ifdef FYRNE_TESTING_SANITIZED_ALLOCATOR
    // The runtime warns of the refused request; the child's error output stays the code's own.
    std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    void* volatile probe = std::malloc(m_bytes + (1ULL << 20));
    dup2(kept, STDERR_FILENO);
    close(null);
    close(kept);
    if (probe != nullptr) {
      std::fputs("the allocator's limit is not in effect\n", stderr);
      std::exit(3);
    }
#else
    unsigned long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const unsigned long long used = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + m_bytes, used + m_bytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
  }

private:
  unsigned long long m_bytes;
#ifdef FYRNE_TESTING_SANITIZED_ALLOCATOR
  const char* m_variable = "ASAN_OPTIONS";
  std::optional<std::string> m_previous;
  std::string m_style;
#endif
};

}  // namespace fyrne::testing
