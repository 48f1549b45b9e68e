#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace fyrne {

// The calling thread's own Mersenne Twister: seeded once per thread from one word of the
// system's random source and the low 32 bits of the monotonic clock, through std::seed_seq.
// No lock is needed, and threads never share a sequence.
std::mt19937& threadRandomEngine();

// The two seed words of the calling thread's engine, in seeding order.
const std::array<std::uint32_t, 2>& threadRandomSeedWords();

// An unbiased draw from [low, high] (multiply-and-shift with rejection of the biased rest).
std::uint32_t uniformRandom(std::mt19937& engine, std::uint32_t low, std::uint32_t high);

// 24 letters, each drawn uniformly from "a" to "z": names of temporary and cache files.
std::string generateRandomName();

}  // namespace fyrne
