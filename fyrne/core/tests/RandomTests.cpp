/*
 * Checks the random helpers by replaying them against independent references. Engine tests draw on
 * a fresh thread and hand back its seed words with its first eight values, so the sequence can be
 * rebuilt or compared with another thread's. The range test repeats the arithmetic on a second
 * engine, and the name test samples many results.
 */
#include "fyrne/Random.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <vector>

namespace fyrne {
namespace {

std::vector<std::uint32_t> drawFreshThread(std::array<std::uint32_t, 2>* seedsOut) {
  // Waiting on get() keeps the caller's array alive while the task writes through the captured
  // pointer.
  return std::async(std::launch::async, [seedsOut] {
           *seedsOut = threadRandomSeedWords();
           std::vector<std::uint32_t> values;
           for (int i = 0; i < 8; ++i) {
             values.push_back(static_cast<std::uint32_t>(threadRandomEngine()()));
           }
           return values;
         })
      .get();
}

TEST(RandomTests, ThreadEngineIsTheStandardSeedSequenceOverItsTwoWords) {
  std::array<std::uint32_t, 2> seeds{};
  std::vector<std::uint32_t> drawn = drawFreshThread(&seeds);
  std::seed_seq sequence(seeds.begin(), seeds.end());
  std::mt19937 reference(sequence);
  for (std::uint32_t value : drawn) {
    EXPECT_EQ(value, reference());
  }
}

TEST(RandomTests, ThreadsStartedBackToBackDrawDifferentSequences) {
  std::array<std::uint32_t, 2> seedsA{}, seedsB{};
  auto first = drawFreshThread(&seedsA);
  auto second = drawFreshThread(&seedsB);
  EXPECT_NE(seedsA, seedsB);
  EXPECT_NE(first, second);
}

TEST(RandomTests, UniformRandomIsUnbiasedMultiplyAndShift) {
  // With a range of 26 the rejection threshold is 2^32 mod 26 = 22: a draw whose low product
  // half falls below it is thrown away.
  std::mt19937 engine(5489u);
  // Equal seeds keep both engines in step only if rejected draws are consumed alike; one extra
  // draw would shift every later comparison.
  std::mt19937 mirror(5489u);
  for (int i = 0; i < 1000; ++i) {
    std::uint32_t got = uniformRandom(engine, 97, 122);
    std::uint64_t product;
    do {
      product = std::uint64_t{static_cast<std::uint32_t>(mirror())} * 26u;
    } while (static_cast<std::uint32_t>(product) < 22u);
    // A draw of 2147483649 gives 13 * 2^32 + 26: the low half 26 passes, and the high half 13
    // yields 110.
    ASSERT_EQ(got, 97u + static_cast<std::uint32_t>(product >> 32));
  }
  EXPECT_EQ(uniformRandom(engine, 7, 7), 7u);
}

TEST(RandomTests, RandomNamesAreTwentyFourLowercaseLetters) {
  std::set<std::string> names;
  std::set<char> letters;
  for (int i = 0; i < 200; ++i) {
    std::string name = generateRandomName();
    ASSERT_EQ(name.size(), 24u);
    for (char c : name) {
      ASSERT_TRUE(c >= 'a' && c <= 'z') << name;
      letters.insert(c);
    }
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
  // With 4800 letters drawn, missing one by chance is negligible.
  EXPECT_EQ(letters.size(), 26u) << "every letter is reachable";
}

}  // namespace
}  // namespace fyrne
