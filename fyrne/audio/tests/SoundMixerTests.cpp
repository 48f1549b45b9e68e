/*
 * Renders sounds through the engine block by block and compares the samples with values worked out
 * separately, either by the resampler's reference or by hand from constant signals. The tests
 * write an audio file, load it as a Sound, start it and pull blocks of interleaved stereo from the
 * fixture's back end. Settings are changed between blocks, and position, playing and end state are
 * read there too. Most comparisons count in blocks of 512 frames, so file lengths and block counts
 * are chosen together: changing one can move the end of a sound into another block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/ResamplerReference.h"
#include "support/SoundEngineFixture.h"

namespace fyrne::audio::test {
namespace {

// Every frame of a source, read through the engine (32-bit float in and out, so exact).
std::vector<float> allFrames(SoundSource source, std::uint32_t channels) {
  // The source must know its length, because frameCount() is dereferenced here without a check.
  std::vector<float> frames(static_cast<std::size_t>(*source.frameCount()) * channels);
  const SoundSource::ReadResult read = source.read({frames.data(), channels, channels, static_cast<std::uint32_t>(*source.frameCount())});
  EXPECT_EQ(read.framesRead, *source.frameCount());
  return frames;
}

// A failed ASSERT returns from this helper only, so the calling test goes on. It also stops at the
// first bad sample, which keeps a shifted render from printing thousands of lines. The frame
// number in the message assumes two channels.
void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < actual.size(); ++k) {
    ASSERT_NEAR(actual[k], expected[k], tolerance) << "sample " << k << " (frame " << k / 2 << ")";
  }
}

class SoundMixerTest : public SoundEngineTest {
protected:
  void SetUp() override {
    SoundEngineTest::SetUp();
    backend.initialize();
  }
  std::vector<float> renderBlocks(int blocks) {
    std::vector<float> output;
    for (int k = 0; k < blocks; ++k) {
      const std::vector<float> block = backend.render();
      output.insert(output.end(), block.begin(), block.end());
    }
    return output;
  }
};

// Two sines (48 kHz and 44.1 kHz) with their gains and the master gain, against each sound
// through the resampler's reference, scaled, summed, scaled and clamped.
TEST_F(SoundMixerTest, TheMixEqualsTheReferenceSampleBySample) {
  files.sox("a.wav", 48000, 2, "-e floating-point -b 32", 48000);
  files.sox("b.wav", 44100, 2, "-e floating-point -b 32", 44100);
  Sound a = load("a.wav");
  Sound b = load("b.wav");
  a.setGain(0.5f);
  b.setGain(0.25f);
  engine->setMasterGain(0.8f);
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start());
  const std::vector<float> output = renderBlocks(20);

  // 10240 output frames use 10240 source frames of a.wav and about 9408 of b.wav (10240 *
  // 0.91875). Both files are longer than that, so the references are made without draining a tail.
  const std::size_t frames = 20 * 512;
  const auto refA = detail::resampleReference(allFrames(loadSource("a.wav"), 2), 2, 1.0, frames, false).output;
  const auto refB = detail::resampleReference(allFrames(loadSource("b.wav"), 2), 2, 44100.0 / 48000.0, frames, false).output;
  ASSERT_EQ(refA.size(), 2 * frames);
  ASSERT_EQ(refB.size(), 2 * frames);
  std::vector<float> expected(2 * frames);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // The sines peak near 0.5, so the sum stays around (0.25 + 0.125) * 0.8 = 0.3 and the clamp
    // does not act here.
    expected[k] = std::clamp((refA[k] * 0.5f + refB[k] * 0.25f) * 0.8f, -1.0f, 1.0f);
  }
  expectNear(output, expected, 1e-6f);
}

TEST_F(SoundMixerTest, PitchZeroIsSilentAndKeepsThePosition) {
  files.sox("tone.wav", 48000, 2, "-b 16", 48000);
  Sound sound = load("tone.wav");
  ASSERT_TRUE(sound.start());
  renderBlocks(2);
  sound.setPitch(0.0f);
  const unsigned long long position = sound.position();
  const std::vector<float> silent = renderBlocks(2);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));
  // Compared with the position read after the pitch was set, so both silent blocks must consume no
  // source frames.
  EXPECT_EQ(sound.position(), position);
  EXPECT_TRUE(sound.playing());
}

TEST_F(SoundMixerTest, GainIsClampedWhenPlayedAndTheSumClipsAtOne) {
  writeConstant("dc.wav", 48000, 2, 48000, 0.4f);
  writeConstant("full.wav", 48000, 2, 48000, 1.0f);
  {
    Sound loud = load("dc.wav");
    // The gain reads back as 5 but is limited in the mix. 0.4 * 2 = 0.8 lies below full scale, so
    // the result differs from the 1.0 that an unlimited gain would give after clipping.
    loud.setGain(5.0f);
    EXPECT_EQ(loud.gain(), 5.0f);
    ASSERT_TRUE(loud.start());
    const std::vector<float> block = backend.render();
    // The first 64 frames are left unchecked; from there on the constant must have settled.
    for (std::size_t f = 64; f < 512; ++f) {
      ASSERT_NEAR(block[2 * f], 0.8f, 1e-5f) << f;  // played at gain 2
    }
  }
  // Gives the mixer one block after the loud sound is gone, so that the block measured below holds
  // just the next two.
  backend.render();
  Sound first = load("full.wav");
  Sound second = load("full.wav");
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(second.start());
  const std::vector<float> block = backend.render();
  // The maximum covers the whole block, including the 64 frames skipped below, so an overshoot at
  // the start must be clipped too.
  EXPECT_EQ(*std::max_element(block.begin(), block.end()), 1.0f);
  for (std::size_t f = 64; f < 512; ++f) {
    ASSERT_EQ(block[2 * f], 1.0f) << f;
  }
}

TEST_F(SoundMixerTest, GainChangesRampOverOneBlockButNotAfterStart) {
  writeConstant("dc.wav", 48000, 2, 48000, 0.5f);
  Sound sound = load("dc.wav");
  sound.setGain(0.5f);
  ASSERT_TRUE(sound.start());
  const std::vector<float> first = backend.render();
  // A gain set before the start applies at once: 0.5 * 0.5 = 0.25, with no ramp from another gain.
  for (std::size_t f = 64; f < 512; ++f) {
    ASSERT_NEAR(first[2 * f], 0.25f, 1e-5f) << "frame " << f << " of the first block";
  }
  sound.setGain(1.0f);
  const std::vector<float> ramp = backend.render();
  for (std::size_t f = 0; f < 512; ++f) {
    // The ramp starts at the old gain and reaches the new one at the first frame of the next
    // block: the factor is 0.5 at frame 0, 0.75 at frame 256 and about 0.999 at frame 511.
    const float factor = 0.5f + 0.5f * static_cast<float>(f) / 512.0f;
    ASSERT_NEAR(ramp[2 * f], 0.5f * factor, 1e-5f) << "frame " << f << " of the ramp";
  }
  const std::vector<float> after = backend.render();
  for (std::size_t f = 0; f < 512; ++f) {
    ASSERT_NEAR(after[2 * f], 0.5f, 1e-5f) << "frame " << f << " after the ramp";
  }
}

TEST_F(SoundMixerTest, StopKeepsThePositionAndSilences) {
  files.sox("tone.wav", 48000, 2, "-b 16", 48000);
  Sound sound = load("tone.wav");
  ASSERT_TRUE(sound.start());
  renderBlocks(3);
  ASSERT_TRUE(sound.stop());
  const std::vector<float> silent = renderBlocks(2);
  EXPECT_FALSE(sound.playing());
  const unsigned long long position = sound.position();
  EXPECT_GT(position, 0u);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return s == 0.0f; }));
  renderBlocks(1);
  EXPECT_EQ(sound.position(), position);
}

// The end: the data and the resampler's tail are rendered as the reference drains them, and
// only then does playing turn false; a seek to 0 and a start play from the beginning again.
TEST_F(SoundMixerTest, TheEndDrainsTheTailBeforePlayingTurnsFalse) {
  constexpr std::size_t kFrames = 1200;
  writeConstant("short.wav", 48000, 2, kFrames, 0.5f);
  // The limit of 1u << 20 frames is far above what 1200 input frames yield, so the drained output
  // ends by itself.
  const auto reference = detail::resampleReference(std::vector<float>(2 * kFrames, 0.5f), 2, 1.0, 1u << 20, true);
  const std::size_t outputFrames = reference.output.size() / 2;
  // The end must fall inside the third block. Otherwise the checks after two and three blocks
  // would not bracket the moment when playing turns false.
  ASSERT_GT(outputFrames, 1024u);
  ASSERT_LT(outputFrames, 1536u);

  Sound sound = load("short.wav");
  ASSERT_TRUE(sound.start());
  std::vector<float> output = renderBlocks(2);
  EXPECT_TRUE(sound.playing());
  EXPECT_FALSE(sound.atEnd());
  const std::vector<float> third = backend.render();
  output.insert(output.end(), third.begin(), third.end());
  EXPECT_FALSE(sound.playing());
  EXPECT_TRUE(sound.atEnd());
  EXPECT_EQ(sound.position(), kFrames);
  std::vector<float> expected = reference.output;
  // Past the drained tail the rest of the third block must be silence.
  expected.resize(output.size(), 0.0f);
  expectNear(output, expected, 1e-6f);

  ASSERT_TRUE(sound.seek(0));
  ASSERT_TRUE(sound.start());
  const std::vector<float> again = backend.render();
  // A match from the first sample shows that nothing of the earlier run's tail is left in the
  // resampler after the seek.
  expectNear(again, std::vector<float>(reference.output.begin(), reference.output.begin() + 1024), 1e-6f);
  EXPECT_TRUE(sound.playing());
}

// A seek away from the end, while stopped there, leaves the end: a player that starts from the
// beginning only at the end then plays from the frame sought.
TEST_F(SoundMixerTest, ASeekWhileStoppedAtTheEndLeavesTheEnd) {
  constexpr unsigned long long kFrames = 4800;
  writeConstant("short.wav", 48000, 2, kFrames, 0.5f);
  Sound sound = load("short.wav");
  ASSERT_TRUE(sound.start());
  // 12 blocks are 6144 frames, enough for the 4800 of the file and its tail.
  renderBlocks(12);
  ASSERT_TRUE(sound.atEnd());
  ASSERT_FALSE(sound.playing());

  ASSERT_TRUE(sound.seek(kFrames / 2));
  EXPECT_FALSE(sound.atEnd()) << "with the seek pending";
  renderBlocks(2);
  EXPECT_FALSE(sound.atEnd()) << "with the seek taken up while stopped";
  // The two blocks rendered while stopped take up the seek without advancing from frame 2400.
  EXPECT_EQ(sound.position(), kFrames / 2);
  ASSERT_TRUE(sound.start());
  renderBlocks(1);
  EXPECT_GT(sound.position(), kFrames / 2);
  EXPECT_TRUE(sound.playing());
}

// A block longer than the reported buffer size is rendered in pieces of the mix buffer.
TEST_F(SoundMixerTest, ABlockLongerThanTheBufferIsRenderedInPieces) {
  writeConstant("dc.wav", 48000, 2, 4800, 0.5f);
  const auto reference = detail::resampleReference(std::vector<float>(2 * 4800, 0.5f), 2, 1.0, 1024, false);
  Sound sound = load("dc.wav");
  ASSERT_TRUE(sound.start());
  const std::vector<float> block = backend.render(1024);
  // The reference is one run of 1024 frames, so a gap or a restart between the two pieces of 512
  // would show as a difference.
  expectNear(block, reference.output, 1e-6f);
  EXPECT_EQ(engine->pimpl().mixer->mixFrames(), 512u);
}

}  // namespace
}  // namespace fyrne::audio::test
