/*
 * Runs a streaming sinc resampler through small and uneven calls and compares each stream, bit for
 * bit, with a reference that is handed the whole input at once. The tests also follow two counters
 * the resampler carries between calls: the phase, which starts at 24 and decides when an output
 * frame is due, and the tail, which says how much is left to flush. The order is prepare, then
 * process for as long as there is input, then drain until the tail is used up; reset goes back to
 * the start. The last tests cover ratios that do nothing, heap use and the two assertion failures.
 */
#include "fyrne/audio/detail/SincResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/audio/detail/KernelTables.h"
#include "support/AllocationCounter.h"
#include "support/ResamplerReference.h"

namespace fyrne::audio::detail {
namespace {

constexpr double kPi = 3.141592653589793;

// Interleaved frames of sines, channel m at `frequency` x (m + 1) cycles per frame.
std::vector<float> sines(std::size_t frames, std::uint32_t channels, double frequency) {
  std::vector<float> samples(frames * channels);
  for (std::size_t n = 0; n < frames; ++n) {
    for (std::uint32_t m = 0; m < channels; ++m) {
      // Each channel gets its own multiple of the base frequency, so mixed up or swapped channels
      // change the result. With 1000 / 48000, channel 0 is a 1 kHz sine at 48 kHz and channel 1 a
      // 2 kHz one.
      const double cycles = frequency * static_cast<double>(m + 1) * static_cast<double>(n);
      samples[n * channels + m] = static_cast<float>(0.8 * std::sin(2.0 * kPi * cycles));
    }
  }
  return samples;
}

// The first output sample that differs in any bit, or -1.
long long firstMismatch(std::span<const float> actual, std::span<const float> expected) {
  // Different lengths count as a mismatch where the shorter one ends, before any sample is looked
  // at: 10 against 12 samples gives 10, even if sample 3 differs too.
  if (actual.size() != expected.size()) {
    return static_cast<long long>(std::min(actual.size(), expected.size()));
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Comparing bits is stricter than ==: 0.0 and -0.0 count as different, while two NaNs with the
    // same bits count as equal.
    if (std::bit_cast<std::uint32_t>(actual[i]) != std::bit_cast<std::uint32_t>(expected[i])) {
      return static_cast<long long>(i);
    }
  }
  return -1;
}

// Feeds `input` in pieces whose sizes cycle through `pieces` into output blocks of
// `blockFrames`, for `blocks` blocks or until the input runs out, then drains in the same
// blocks when `drain` is set. Returns the frames written.
std::vector<float> resampleInPieces(SincResampler& resampler, const std::vector<float>& input, double ratio,
                                    const std::vector<std::size_t>& pieces, std::size_t blockFrames,
                                    std::size_t blocks, bool drain) {
  const std::uint32_t c = resampler.channelCount();
  const std::size_t inputFrames = input.size() / c;
  // The 64 spare blocks are for draining, which asks for the span of a whole block after `written`
  // even when only a few frames are left.
  std::vector<float> output(blockFrames * c * (blocks + 64));
  std::size_t used = 0;
  std::size_t written = 0;
  std::size_t piece = 0;
  bool inputEnded = false;
  for (std::size_t block = 0; block < blocks && !inputEnded; ++block) {
    std::size_t blockWritten = 0;
    while (blockWritten < blockFrames) {
      // Checked before each call, so the input can end in the middle of a block. The frames
      // already in that block are still added to `written` below, and the outer loop then stops.
      if (used == inputFrames) {
        inputEnded = true;
        break;
      }
      // The piece index moves on with every call, but `used` only by what was consumed. When the
      // output fills up first, the rest of a piece is offered again under the next size, so no
      // input is lost.
      const std::size_t size = std::min(pieces[piece++ % pieces.size()], inputFrames - used);
      const auto frames = resampler.process(std::span(input).subspan(used * c, size * c),
                                            std::span(output).subspan((written + blockWritten) * c,
                                                                      (blockFrames - blockWritten) * c),
                                            ratio);
      used += frames.used;
      blockWritten += frames.produced;
    }
    written += blockWritten;
  }
  if (drain) {
    // The tail can end slightly below zero, because whole zero frames are taken from a fractional
    // count; a test for exactly 0 could miss the end.
    while (resampler.tail() > 0.0) {
      written += resampler.drain(std::span(output).subspan(written * c, blockFrames * c), ratio);
    }
  }
  // Cut to the frames written, so that the length itself can be compared with the reference.
  output.resize(written * c);
  return output;
}

// A fresh resampler that has been given its channel count; drain on one that was not prepared is
// an assertion failure.
SincResampler prepared(std::uint32_t channels) {
  SincResampler resampler;
  resampler.prepare(channels);
  return resampler;
}

// At ratio 1 each input frame takes 1 from the phase and each output frame adds 1. From 24, the
// 24th frame leaves 0 and the 25th gives -1, which makes an output due and brings the phase back
// to 0.
TEST(SincResamplerTest, EqualRatesPassTheInputThroughAfter25Frames) {
  SincResampler resampler = prepared(2);
  const std::vector<float> input = sines(2000, 2, 1000.0 / 48000.0);
  std::vector<float> output(4000);

  // Phase 24 falls below zero at the 25th frame pushed: that frame brings the first output.
  auto frames = resampler.process(std::span(input).first(48), output, 1.0);
  // 48 samples are 24 stereo frames: all are taken in, and none comes out yet.
  EXPECT_EQ(frames.used, 24u);
  EXPECT_EQ(frames.produced, 0u);
  frames = resampler.process(std::span(input).subspan(48, 2), output, 1.0);
  EXPECT_EQ(frames.used, 1u);
  EXPECT_EQ(frames.produced, 1u);
  frames = resampler.process(std::span(input).subspan(50), std::span(output).subspan(2), 1.0);
  // 2000 - 25 = 1975 frames are left, and from here each one brings one output.
  EXPECT_EQ(frames.used, 1975u);
  EXPECT_EQ(frames.produced, 1975u);
  EXPECT_EQ(resampler.phase(), 0.0);
  EXPECT_EQ(resampler.tail(), 48.0);

  const Reference ref = resampleReference(input, 2, 1.0, 2000, false);
  EXPECT_EQ(ref.lowPassRow, 1023u);
  // The buffer has room for 2000 frames but 1 + 1975 = 1976 were produced; the unused end must go
  // before the comparison.
  output.resize(ref.output.size());
  EXPECT_EQ(firstMismatch(output, ref.output), -1);
  // Output frame n is input frame n through low-pass row 1023 (the interpolation at offset 0
  // leaves only rounding-sized weights off the centre), and that row leaves 1 kHz nearly as it
  // is. Frames from 16 on have no zeros of the reset in their low-pass window.
  const float* row = lowPassKernelTable[1023];
  // The window for output n covers input frames n - 15 to n + 16, so n = 16 reads frames 1 to 32.
  // The upper bound keeps n + 16 inside the produced range.
  for (std::size_t n = 16; n + 16 < output.size() / 2; ++n) {
    for (std::size_t m = 0; m < 2; ++m) {
      double filtered = 0.0;
      for (std::size_t t = 0; t < 32; ++t) {
        filtered += static_cast<double>(row[t]) * input[(n + 16 - t) * 2 + m];
      }
      // The tight bound checks the filter arithmetic and leaves room only for rounding. The looser
      // one below compares with the unfiltered input, which the low-pass row changes slightly.
      ASSERT_NEAR(output[n * 2 + m], filtered, 1e-6) << "frame " << n;
      ASSERT_NEAR(output[n * 2 + m], input[n * 2 + m], 2e-3) << "frame " << n;
    }
  }
}

TEST(SincResamplerTest, MatchesTheStepsSampleForSample) {
  struct Case {
    const char* name;
    // Input frames taken per output frame: below 1 makes more frames than it takes, above 1 fewer.
    // 44100 / 48000 is 0.91875.
    double ratio;
    // The expected rows agree with 1024 / ratio rounded down and capped at 1023: ratio 3 gives
    // 341.3 and so row 341, ratio 0.5 gives 2048 and so row 1023.
    std::size_t lowPassRow;
    std::vector<std::size_t> pieces;  // input frames per call, cycled
    std::size_t blockFrames;
    // Small enough that 6000 input frames outlast the blocks, or the full output size expected
    // below would not be reached. The hungriest case takes about 5120 x 1.0884 = 5573 frames.
    std::size_t blocks;
  };
  const Case cases[] = {
      {"downsampling by 2", 2.0, 512, {4000}, 512, 2},
      {"upsampling by 2", 0.5, 1023, {4000}, 512, 6},
      {"44.1 kHz to 48 kHz in uneven pieces", 44100.0 / 48000.0, 1023, {1, 7, 300, 13, 64, 511, 2}, 512, 10},
      {"44.1 kHz to 48 kHz in one piece a block", 44100.0 / 48000.0, 1023, {470}, 512, 10},
      {"48 kHz to 44.1 kHz", 48000.0 / 44100.0, 940, {5, 1000, 33}, 512, 10},
      {"96 kHz at pitch 1.5", 3.0, 341, {257, 3}, 512, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> input = sines(6000, 2, 440.0 / 44100.0);
    SincResampler resampler = prepared(2);
    const std::vector<float> output =
        resampleInPieces(resampler, input, c.ratio, c.pieces, c.blockFrames, c.blocks, false);
    const Reference ref = resampleReference(input, 2, c.ratio, c.blockFrames * c.blocks, false);
    EXPECT_EQ(ref.lowPassRow, c.lowPassRow);
    EXPECT_EQ(output.size(), c.blockFrames * c.blocks * 2);
    EXPECT_EQ(firstMismatch(output, ref.output), -1);
    // Phase and tail must match exactly as well: a small difference here would not show in these
    // samples but would shift the ones of a later call.
    EXPECT_EQ(resampler.phase(), ref.phase);
    EXPECT_EQ(resampler.tail(), ref.tail);
  }
}

TEST(SincResamplerTest, FramesPerOutputFollowTheRatio) {
  const std::vector<float> input = sines(1000, 1, 0.01);
  std::vector<float> output(4000);
  // Downsampling by 2 takes two frames per output frame, upsampling by 2 gives two outputs per
  // frame, once the first 25 frames have filled the filters.
  SincResampler down = prepared(1);
  auto frames = down.process(input, std::span(output).first(100), 2.0);
  // The 25th frame brings the first output and each of the other 99 takes two more: 25 + 198 =
  // 223. Here the output space is what ends the call.
  EXPECT_EQ(frames.used, 25u + 2u * 99u);
  EXPECT_EQ(frames.produced, 100u);

  SincResampler up = prepared(1);
  frames = up.process(std::span(input).first(125), output, 0.5);
  EXPECT_EQ(frames.used, 125u);
  // The 25th frame takes the phase to -1, and two steps of 0.5 bring it back to 0, so it gives two
  // outputs. The 100 frames after it give two each, 202 in all.
  EXPECT_EQ(frames.produced, 2u * 101u);
}

TEST(SincResamplerTest, EmptyOutputConsumesNothingAndSetsTheTail) {
  const std::vector<float> input = sines(100, 2, 0.01);
  SincResampler resampler = prepared(2);
  auto frames = resampler.process(input, {}, 44100.0 / 48000.0);
  EXPECT_EQ(frames.used, 0u);
  EXPECT_EQ(frames.produced, 0u);
  // Even a call that writes nothing sets the tail, which is 0 after a reset, to 48 minus the
  // phase.
  EXPECT_EQ(resampler.tail(), 48.0 - 24.0);

  std::vector<float> output(20);
  frames = resampler.process(input, output, 44100.0 / 48000.0);
  EXPECT_EQ(frames.produced, 10u);
  const double phase = resampler.phase();
  // Makes sure the phase has left its starting value, so the second empty call is checked in the
  // middle of a stream and not in the same state as the first.
  EXPECT_NE(phase, 24.0);
  frames = resampler.process(std::span(input).subspan(frames.used * 2), {}, 44100.0 / 48000.0);
  EXPECT_EQ(frames.used, 0u);
  EXPECT_EQ(resampler.phase(), phase);
  EXPECT_EQ(resampler.tail(), 48.0 - phase);
}

TEST(SincResamplerTest, DrainFlushesTheTailThenStops) {
  for (double ratio : {1.0, 44100.0 / 48000.0, 2.0, 0.5}) {
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio);
    const std::vector<float> input = sines(1000, 2, 0.013);
    SincResampler resampler = prepared(2);
    // 100 blocks are far more than 1000 input frames can fill, even at ratio 0.5 with its roughly
    // 2000 outputs, so this ends because the input does.
    std::vector<float> output = resampleInPieces(resampler, input, ratio, {97}, 256, 100, false);
    const double tailAtInputEnd = resampler.tail();
    EXPECT_EQ(tailAtInputEnd, 48.0 - resampler.phase());
    const std::size_t processed = output.size() / 2;
    output.resize(output.size() + 256 * 2);
    std::size_t drained = 0;
    while (resampler.tail() > 0.0) {
      // Only 5 frames fit per call, so the flush is spread over many calls and has to keep its
      // place between them. The last call may write fewer, hence the sum of the returned counts.
      drained += resampler.drain(std::span(output).subspan((processed + drained) * 2, 5 * 2), ratio);
    }
    output.resize((processed + drained) * 2);

    const Reference ref = resampleReference(input, 2, ratio, 1'000'000, true);
    EXPECT_EQ(ref.used, 1000u);
    EXPECT_EQ(ref.processed, processed);
    EXPECT_EQ(firstMismatch(output, ref.output), -1);
    EXPECT_EQ(resampler.phase(), ref.phase);
    // Each zero frame pushed takes 1 from the tail: about 48 - phase of them, the last one
    // possibly where the tail had just reached 0.
    const double zerosPushed = tailAtInputEnd - resampler.tail();
    EXPECT_GE(zerosPushed, tailAtInputEnd);
    EXPECT_LE(zerosPushed, tailAtInputEnd + 1.0);
    EXPECT_EQ(zerosPushed, static_cast<double>(ref.zerosPushed));
    if (ratio == 1.0) {
      // Equal rates: one output per frame pushed, 24 frames behind the input and 48 zeros
      // later.
      EXPECT_EQ(processed, 1000u - 24u);
      EXPECT_EQ(drained, 48u);
    }

    // The sines stay within 0.8, so any sample written after the end would stand out against 7.
    std::vector<float> more(64, 7.0f);
    EXPECT_EQ(resampler.drain(more, ratio), 0u);
    EXPECT_EQ(more, std::vector<float>(64, 7.0f));
  }
}

TEST(SincResamplerTest, InertRatiosDoNothing) {
  const std::vector<float> input = sines(100, 2, 0.01);
  // Ratios very close to zero on either side, NaN and infinity are ignored without an assertion,
  // unlike a clearly negative ratio such as -0.5.
  for (double ratio : {0.0, 5e-11, -5e-11, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio);
    SincResampler resampler = prepared(2);
    std::vector<float> output(20, 7.0f);
    (void)resampler.process(std::span(input).first(60), {}, 1.0);
    // The call above has set a tail of 24 without using input, so the drain below has something to
    // flush and returns 0 because of the ratio alone.
    const double phase = resampler.phase();
    const double tail = resampler.tail();
    const auto frames = resampler.process(input, output, ratio);
    EXPECT_EQ(frames.used, 0u);
    EXPECT_EQ(frames.produced, 0u);
    EXPECT_EQ(resampler.drain(output, ratio), 0u);
    EXPECT_EQ(output, std::vector<float>(20, 7.0f));
    EXPECT_EQ(resampler.phase(), phase);
    EXPECT_EQ(resampler.tail(), tail);
  }
}

TEST(SincResamplerTest, ChannelsAreResampledApart) {
  for (std::uint32_t channels : {1u, 2u, 6u}) {
    SCOPED_TRACE(::testing::Message() << channels << " channels");
    const std::vector<float> input = sines(3000, channels, 300.0 / 44100.0);
    SincResampler resampler = prepared(channels);
    const std::vector<float> output =
        resampleInPieces(resampler, input, 44100.0 / 48000.0, {333, 1}, 512, 20, true);
    for (std::uint32_t m = 0; m < channels; ++m) {
      SCOPED_TRACE(::testing::Message() << "channel " << m);
      std::vector<float> mono(3000);
      for (std::size_t n = 0; n < mono.size(); ++n) {
        mono[n] = input[n * channels + m];
      }
      // Each channel has to equal a mono run over its own samples, so neither the neighbours nor
      // the channel count may influence it.
      const Reference ref = resampleReference(mono, 1, 44100.0 / 48000.0, 1'000'000, true);
      std::vector<float> channel(output.size() / channels);
      for (std::size_t n = 0; n < channel.size(); ++n) {
        channel[n] = output[n * channels + m];
      }
      EXPECT_EQ(firstMismatch(channel, ref.output), -1);
    }
  }
}

TEST(SincResamplerTest, ResetRestartsTheStream) {
  const std::vector<float> input = sines(500, 2, 0.02);
  SincResampler resampler = prepared(2);
  std::vector<float> first(400);
  std::vector<float> again(400);
  (void)resampler.process(std::span(input).subspan(300), first, 0.7);
  resampler.reset();
  EXPECT_EQ(resampler.phase(), 24.0);
  EXPECT_EQ(resampler.tail(), 0.0);
  // 200 output frames at 0.7 need about 25 + 199 x 0.7, or 165 of the 500 input frames. The call
  // therefore overwrites all of `first`, and nothing from before the reset is compared.
  const auto frames = resampler.process(input, first, 0.7);
  SincResampler fresh = prepared(2);
  const auto freshFrames = fresh.process(input, again, 0.7);
  EXPECT_EQ(frames.used, freshFrames.used);
  EXPECT_EQ(firstMismatch(first, again), -1);
}

TEST(SincResamplerTest, ProcessAndDrainDoNotAllocate) {
  const std::vector<float> input = sines(4000, 6, 0.01);
  std::vector<float> output(512 * 6);
  SincResampler resampler = prepared(6);
  std::size_t used = 0;
  // Created after the vectors and after prepare, so it counts only what the streaming calls
  // allocate.
  const fyrne::testing::AllocationCounter allocations;
  for (int block = 0; block < 4; ++block) {
    used += resampler.process(std::span(input).subspan(used * 6), output, 44100.0 / 48000.0).used;
  }
  while (resampler.drain(output, 44100.0 / 48000.0) > 0) {
  }
  EXPECT_EQ(allocations.count(), 0u);
}

// Death tests match on the assertion report, which the framework prints nowhere by itself.
void reportAssertionsToStderr() {
  // The static registers the listener once per process and keeps whatever the call returns until
  // exit. Each EXPECT_EXIT body calls this itself because it runs in its own child process.
  static auto listener = debug::addAssertionListener([](std::string_view text) {
    // A string_view need not end in a zero byte, so the length is passed along.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  });
}

TEST(SincResamplerDeathTest, NegativeRatiosAndMissingBuffersAreFaults) {
  std::vector<float> input(8);
  std::vector<float> output(8);
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        SincResampler resampler = prepared(2);
        (void)resampler.process(input, output, -0.5);
      },
      ::testing::ExitedWithCode(1), "ratio must be positive");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        SincResampler resampler;
        (void)resampler.drain(output, 1.0);
      },
      ::testing::ExitedWithCode(1), "not prepared");
}

}  // namespace
}  // namespace fyrne::audio::detail
