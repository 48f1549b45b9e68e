#include "fyrne/Random.h"

#include <chrono>

#include "fyrne/Assert.h"

namespace fyrne {
namespace {

struct ThreadRandom {
  long long startStamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::array<std::uint32_t, 2> seedWords{std::random_device{}(),
                                         static_cast<std::uint32_t>(startStamp)};
  std::mt19937 engine = makeEngine(seedWords);

  static std::mt19937 makeEngine(const std::array<std::uint32_t, 2>& words) {
    std::seed_seq sequence(words.begin(), words.end());
    return std::mt19937(sequence);
  }
};

ThreadRandom& threadRandom() {
  thread_local ThreadRandom random;
  return random;
}

}  // namespace

std::mt19937& threadRandomEngine() {
  return threadRandom().engine;
}

const std::array<std::uint32_t, 2>& threadRandomSeedWords() {
  return threadRandom().seedWords;
}

std::uint32_t uniformRandom(std::mt19937& engine, std::uint32_t low, std::uint32_t high) {
  FYRNE_ASSERT(low <= high);
  const std::uint64_t range = std::uint64_t{high} - low + 1;
  if (range > 0xffffffffULL) {
    return static_cast<std::uint32_t>(engine());
  }
  const auto range32 = static_cast<std::uint32_t>(range);
  std::uint64_t product = std::uint64_t{static_cast<std::uint32_t>(engine())} * range32;
  auto low32 = static_cast<std::uint32_t>(product);
  if (low32 < range32) {
    const std::uint32_t threshold = (0u - range32) % range32;
    while (low32 < threshold) {
      product = std::uint64_t{static_cast<std::uint32_t>(engine())} * range32;
      low32 = static_cast<std::uint32_t>(product);
    }
  }
  return low + static_cast<std::uint32_t>(product >> 32);
}

std::string generateRandomName() {
  std::mt19937& engine = threadRandomEngine();
  std::string name(24, 'a');
  for (char& c : name) {
    c = static_cast<char>(uniformRandom(engine, 'a', 'z'));
  }
  return name;
}

}  // namespace fyrne
