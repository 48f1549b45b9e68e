/*
 * Runs MiniAudioBackend on miniaudio's null devices and checks device selection, the cycle of
 * start and release, the periods handed to the processor and the notifications sent to the status
 * listener. The fixture makes a backend, looks up the default playback and capture devices and
 * routes notifications into a log; a test then sets a processor, starts, waits on the log or on a
 * counter, and releases. Processors run on the device thread, so the results they share with a
 * test are atomics, and the log has a mutex. One test opens no device and calls the period
 * function of the Pimpl directly.
 */
#include "fyrne/audio/MiniAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fyrne/audio/MiniAudioBackendPimpl.h"
#include "support/TimeScale.h"

namespace fyrne::audio {
namespace {

using Notification = AudioBackend::StatusNotification;
using std::chrono::seconds;

// miniaudio's null back end: devices with a thread that asks for periods on a timer, so no
// test opens a real device.
constexpr std::array<std::string_view, 1> kNullBackend{"Null"};

std::unique_ptr<MiniAudioBackend> makeNullBackend() {
  return MiniAudioBackend::create(kNullBackend);
}

// 32-bit FNV-1a over the bytes taken as signed 8-bit values, written out here independently.
std::uint32_t signedFnv1a(std::string_view text) {
  // The standard FNV-1a start value; the multiplication below relies on unsigned wrap-around
  // modulo 2^32.
  std::uint32_t hash = 0x811c9dc5u;
  for (char c : text) {
    // Sign extension matters only for bytes from 0x80 up: 0xC3 becomes -61, so 0xFFFFFFC3 enters
    // the XOR and flips the upper 24 bits as well. For plain ASCII names the result equals the
    // usual unsigned FNV-1a.
    const auto byte = static_cast<std::int32_t>(static_cast<signed char>(c));
    hash = (hash ^ static_cast<std::uint32_t>(byte)) * 16777619u;
  }
  return hash;
}

// True once `done` holds, polled while the device thread works; false when the limit passes.
bool waitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(seconds(20));
  // The condition is tested before the clock, so one that already holds returns at once, even with
  // the limit used up.
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The notifications a listener heard, in order, with a wait for one to arrive.
class NotificationLog {
public:
  AudioBackend::StatusListener listener() {
    // The callback keeps a pointer to this log, so the log must outlive its registration with a
    // backend.
    return [this](Notification notification) {
      std::lock_guard lock(m_mutex);
      m_heard.push_back(notification);
      m_changed.notify_all();
    };
  }
  std::vector<Notification> heard() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can walk it while further notifications
    // arrive.
    return m_heard;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_heard.clear();
  }
  // True once `notification` was heard; false when the limit passes first.
  bool waitFor(Notification notification) {
    std::unique_lock lock(m_mutex);
    // The predicate looks through the whole history first, so a notification that came before the
    // wait counts too. A test that waits for a second kStarted must therefore call clear() before
    // the second start.
    return m_changed.wait_for(lock, fyrne::testing::scaledLimit(seconds(10)), [&] {
      return std::find(m_heard.begin(), m_heard.end(), notification) != m_heard.end();
    });
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Notification> m_heard;
};

// Counts the periods a processor was called for and remembers the views of the last call.
struct PeriodCounter {
  std::atomic<int> calls{0};
  std::atomic<unsigned long long> frames{0};
  std::atomic<std::uint32_t> outputChannels{0};
  std::atomic<std::uint32_t> outputStride{0};
  std::atomic<std::uint32_t> inputChannels{0};
  std::atomic<bool> outputData{false};
  std::atomic<bool> inputData{false};

  AudioBackend::Processor processor() {
    return [this](AudioBufferView<float> output, AudioBufferView<const float> input) {
      frames += output.frameCount;
      outputChannels = output.channelCount;
      outputStride = output.stride;
      inputChannels = input.channelCount;
      outputData = output.data != nullptr;
      inputData = input.data != nullptr;
      // Incremented last: once waitForCalls(1) returns true, every field above has been written by
      // at least one complete call.
      ++calls;
    };
  }
  // True once the processor ran `count` times; false when the limit passes first.
  bool waitForCalls(int count) const {
    return waitUntil([&] { return calls.load() >= count; });
  }
};

// Gives each test a fresh backend with the log attached and the details of both null devices at
// hand. Creation already selects the default output, so a test can start without choosing a
// device.
class MiniAudioBackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    backend = makeNullBackend();
    // A fatal failure here skips the test body but still runs TearDown, which is why TearDown
    // checks the pointer. Tests that destroy the backend themselves rely on the same check.
    ASSERT_NE(backend, nullptr);
    playback = defaultDevice(AudioDeviceType::kAudioOutput);
    capture = defaultDevice(AudioDeviceType::kAudioInput);
    ASSERT_FALSE(playback.name.empty());
    ASSERT_FALSE(capture.name.empty());
    backend->setStatusListener(log.listener());
  }
  void TearDown() override {
    if (backend) {
      backend->setStatusListener({});
      backend->setProcessor({});
    }
  }

  AudioDeviceDetails defaultDevice(AudioDeviceType type) const {
    for (const AudioDeviceDetails& device : backend->getDevices(type)) {
      if (device.isDefault) {
        return device;
      }
    }
    // No device carries the default flag: the empty name of this result is what SetUp checks for.
    return {};
  }
  // Selects only the input (the output's selection is emptied by an unknown name).
  void selectInputOnly() {
    ASSERT_TRUE(backend->setDevice(AudioDeviceType::kAudioInput, capture));
    AudioDeviceDetails unknown;
    unknown.name = "no such device";
    // The call reports failure and yet drops the earlier output selection, so the expected result
    // is false.
    ASSERT_FALSE(backend->setDevice(AudioDeviceType::kAudioOutput, unknown));
  }
  // Starts and waits until the library reports the device started.
  void startAndWait() {
    // An ASSERT in a helper leaves only the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const Result<Nothing> started = backend->start();
    ASSERT_TRUE(started) << started.error().message();
    // The status is compared with kActive only after this notification. Tests that call start()
    // without the wait check merely that the status is no longer kUninitialized.
    ASSERT_TRUE(log.waitFor(Notification::kStarted));
    ASSERT_EQ(backend->getStatus(), AudioBackendStatus::kActive);
  }

  // Declared before the backend: members are destroyed in reverse order, so the log is still there
  // when the backend's destructor sends its last notifications.
  NotificationLog log;
  std::unique_ptr<MiniAudioBackend> backend;
  AudioDeviceDetails playback;
  AudioDeviceDetails capture;
};

TEST(MiniAudioBackendFactoryTest, AppliesTheDefaultConfigurationOrYieldsNone) {
  const std::unique_ptr<MiniAudioBackend> backend = makeNullBackend();
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->getStatus(), AudioBackendStatus::kUninitialized);
  EXPECT_EQ(backend->getName(), "MiniAudio");
  EXPECT_EQ(backend->getConfig(), AudioBackendConfig::defaultConfig());

  const Array<AudioDeviceDetails> outputs = backend->getDevices(AudioDeviceType::kAudioOutput);
  const auto isDefault = [](const AudioDeviceDetails& device) { return device.isDefault; };
  const auto defaultOutput = std::find_if(outputs.begin(), outputs.end(), isDefault);
  ASSERT_NE(defaultOutput, outputs.end());
  const std::optional<AudioDeviceDetails> selected = backend->getDevice(AudioDeviceType::kAudioOutput);
  ASSERT_TRUE(selected.has_value());
  // No device was chosen in this test, so the selection comes from the default configuration that
  // create() applied.
  EXPECT_EQ(*selected, *defaultOutput);
  // The id is derived from the name alone, so equal names give equal ids; the hash above
  // recomputes it without using the backend's own code.
  EXPECT_EQ(selected->id, signedFnv1a(selected->name));
  EXPECT_TRUE(selected->isPhysical);
  EXPECT_EQ(selected->deviceType, AudioDeviceType::kAudioOutput);
  // The default configuration selects an output only; recording needs an explicit setDevice or a
  // configuration that names an input.
  EXPECT_FALSE(backend->getDevice(AudioDeviceType::kAudioInput).has_value());
  for (const AudioDeviceDetails& input : backend->getDevices(AudioDeviceType::kAudioInput)) {
    EXPECT_EQ(input.deviceType, AudioDeviceType::kAudioInput);
    EXPECT_EQ(input.id, signedFnv1a(input.name));
  }

  // Nothing open yet: the device's numbers are all 0.
  EXPECT_EQ(backend->getActiveConfig(), AudioBackendConfig{});
  EXPECT_EQ(backend->getBufferSize(), 0U);
  EXPECT_EQ(backend->getSampleRate(), 0U);
  EXPECT_EQ(backend->getChannelCount(AudioDeviceType::kAudioOutput), 0U);

  // A back end that is not built here, a name the library does not know, and no back end.
  const std::vector<std::vector<std::string_view>> unusable = {{"WASAPI"}, {"Speakers"}, {}};
  for (const std::vector<std::string_view>& names : unusable) {
    // front() on an empty list is undefined, so the empty case gets a label of its own.
    SCOPED_TRACE(names.empty() ? std::string("(none)") : std::string(names.front()));
    EXPECT_EQ(MiniAudioBackend::create(names), nullptr);
  }
}

// Each case applies one configuration to a running backend. The device stays open when the
// configuration is unchanged or its device entries equal the selected details; otherwise it is
// released. The configuration is stored in every case, even when applying it reports an error.
TEST_F(MiniAudioBackendTest, ApplyConfigSelectsDevicesAndReleasesOnAChangedSelection) {
  struct Case {
    const char* name;
    // The configuration to apply, made from the stored one and the null devices.
    std::function<AudioBackendConfig(const AudioBackendConfig& stored, const AudioDeviceDetails& playback,
                                     const AudioDeviceDetails& capture)>
        make;
    const char* error;  // null: success
    AudioBackendStatus status;
    bool outputSelected;  // the default playback device stays or becomes selected
  };
  const Case cases[] = {
      {"the stored configuration again",
       [](const AudioBackendConfig& stored, const AudioDeviceDetails&, const AudioDeviceDetails&) { return stored; },
       nullptr, AudioBackendStatus::kActive, true},
      {"changed numbers, entries equal to the selections",
       [](const AudioBackendConfig& stored, const AudioDeviceDetails& out, const AudioDeviceDetails&) {
         AudioBackendConfig config = stored;
         // The entry now holds the full details of the selected device, so the new buffer size
         // alone does not release the device that is running.
         config.outputDevice = out;
         config.bufferSize = 256;
         return config;
       },
       nullptr, AudioBackendStatus::kActive, true},
      {"the default output entry in a changed configuration",
       [](const AudioBackendConfig&, const AudioDeviceDetails&, const AudioDeviceDetails&) {
         // This entry leads to the device already selected, but it is not equal to that device's
         // details, so the changed configuration releases the device. The first case has the same
         // entry and keeps running because nothing in it changed.
         AudioBackendConfig config = AudioBackendConfig::defaultConfig();
         config.bufferSize = 256;
         return config;
       },
       nullptr, AudioBackendStatus::kUninitialized, true},
      {"default flag with another device's name",
       [](const AudioBackendConfig& stored, const AudioDeviceDetails&, const AudioDeviceDetails& in) {
         AudioBackendConfig config = stored;
         AudioDeviceDetails wanted;
         // The default flag outweighs the name: the entry names the capture device, and the
         // default playback device is selected all the same.
         wanted.name = in.name;
         wanted.isDefault = true;
         config.outputDevice = wanted;
         return config;
       },
       nullptr, AudioBackendStatus::kUninitialized, true},
      {"an unknown name without the default flag",
       [](const AudioBackendConfig& stored, const AudioDeviceDetails&, const AudioDeviceDetails&) {
         AudioBackendConfig config = stored;
         AudioDeviceDetails wanted;
         // With neither a known name nor the default flag nothing matches, and the former output
         // selection is lost.
         wanted.name = "no such device";
         config.outputDevice = wanted;
         return config;
       },
       "Audio device not available", AudioBackendStatus::kUninitialized, false},
      {"no output device while one is selected",
       [](const AudioBackendConfig& stored, const AudioDeviceDetails&, const AudioDeviceDetails&) {
         AudioBackendConfig config = stored;
         // A missing entry is reported with the same error as an unknown device, but here the
         // earlier selection survives.
         config.outputDevice.reset();
         return config;
       },
       "Audio device not available", AudioBackendStatus::kUninitialized, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new backend for each case keeps one case's selection from reaching the next.
    backend = makeNullBackend();
    ASSERT_NE(backend, nullptr);
    // Replacing the fixture's backend in the first round wrote its release into this log. An old
    // kStarted would also end the wait in startAndWait too early.
    log.clear();
    backend->setStatusListener(log.listener());
    ASSERT_NO_FATAL_FAILURE(startAndWait());
    // From here the log holds only what applyConfig causes, without the notifications of the
    // start.
    log.clear();

    const AudioBackendConfig config = c.make(backend->getConfig(), playback, capture);
    const Result<Nothing> applied = backend->applyConfig(config);
    if (c.error == nullptr) {
      EXPECT_TRUE(applied) << applied.error().message();
    } else {
      ASSERT_TRUE(applied.hasError());
      EXPECT_EQ(applied.error().message(), c.error);
    }
    EXPECT_EQ(backend->getConfig(), config);
    EXPECT_EQ(backend->getStatus(), c.status);
    const std::vector<Notification> heard = log.heard();
    // The log is read without a wait, so this also requires kReleased to be delivered before
    // applyConfig returns.
    const bool released = std::find(heard.begin(), heard.end(), Notification::kReleased) != heard.end();
    EXPECT_EQ(released, c.status == AudioBackendStatus::kUninitialized);
    EXPECT_FALSE(backend->getDevice(AudioDeviceType::kAudioInput).has_value());
    if (c.outputSelected) {
      // An optional is compared with a plain value here; an empty one would count as unequal.
      EXPECT_EQ(backend->getDevice(AudioDeviceType::kAudioOutput), playback);
      if (released) {
        // The next start opens the selection again.
        ASSERT_TRUE(backend->start());
        EXPECT_NE(backend->getStatus(), AudioBackendStatus::kUninitialized);
      }
    } else {
      EXPECT_FALSE(backend->getDevice(AudioDeviceType::kAudioOutput).has_value());
    }
    backend->setStatusListener({});
  }
}

TEST_F(MiniAudioBackendTest, SelectionOfTheUnknownDirectionFindsNothing) {
  EXPECT_TRUE(backend->getDevices(AudioDeviceType::kUnknown).empty());
  EXPECT_FALSE(backend->getDevice(AudioDeviceType::kUnknown).has_value());
  const Result<Nothing> selected = backend->setDevice(AudioDeviceType::kUnknown, playback);
  ASSERT_TRUE(selected.hasError());
  EXPECT_EQ(selected.error().message(), "Audio device not available");
  // An unknown direction leaves the output selection alone, unlike an unknown name given for the
  // output direction, which empties it.
  EXPECT_EQ(backend->getDevice(AudioDeviceType::kAudioOutput), playback);
}

TEST_F(MiniAudioBackendTest, StartWithNothingSelectedOpensNoDevice) {
  AudioDeviceDetails unknown;
  unknown.name = "no such device";
  ASSERT_FALSE(backend->setDevice(AudioDeviceType::kAudioOutput, unknown));
  log.clear();

  // Having nothing to open is a success, not an error, so the status and the empty log are what
  // show that no device was opened.
  EXPECT_TRUE(backend->start());
  EXPECT_EQ(backend->getStatus(), AudioBackendStatus::kUninitialized);
  EXPECT_TRUE(log.heard().empty());
  EXPECT_EQ(backend->getBufferSize(), 0U);
  EXPECT_EQ(backend->getActiveConfig(), AudioBackendConfig{});

  // Release notifies even without a device.
  backend->release();
  EXPECT_EQ(log.heard(), std::vector<Notification>{Notification::kReleased});
}

// Each case follows one backend through selection, start, a refused second start, release and
// another start. The active configuration is compared with the getters, and the views seen by the
// processor with the channel counts.
TEST_F(MiniAudioBackendTest, StartOpensTheSelectedDirectionsAndReleaseClosesThem) {
  struct Case {
    const char* name;
    bool input;
    bool output;
    std::uint32_t storedOutputChannels;  // 0: the device's own count
  };
  const Case cases[] = {
      {"output, the device's channel count", false, true, 0},
      {"output, one channel", false, true, 1},
      {"output, two channels", false, true, 2},
      {"input only", true, false, 0},
      {"input and output", true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend = makeNullBackend();
    ASSERT_NE(backend, nullptr);
    AudioBackendConfig config = AudioBackendConfig::defaultConfig();
    config.outputChannelCount = c.storedOutputChannels;
    ASSERT_TRUE(backend->applyConfig(config));
    if (c.input) {
      ASSERT_TRUE(backend->setDevice(AudioDeviceType::kAudioInput, capture));
    }
    // The default configuration has already selected an output, so an input-only case has to empty
    // that selection.
    if (!c.output) {
      ASSERT_NO_FATAL_FAILURE(selectInputOnly());
    }
    PeriodCounter counter;
    backend->setProcessor(counter.processor());
    log.clear();
    // Attached only after the selections are made, so the exact list expected below holds nothing
    // but the notifications of the start.
    backend->setStatusListener(log.listener());

    ASSERT_NO_FATAL_FAILURE(startAndWait());
    EXPECT_EQ(log.heard(), (std::vector<Notification>{Notification::kInitialized, Notification::kStarted}));
    // The counter's fields mean something only after a call; before that they would all read 0 or
    // false.
    ASSERT_TRUE(counter.waitForCalls(1));

    const std::uint32_t outputChannels = backend->getChannelCount(AudioDeviceType::kAudioOutput);
    const std::uint32_t inputChannels = backend->getChannelCount(AudioDeviceType::kAudioInput);
    if (c.output) {
      EXPECT_GT(outputChannels, 0U);
      if (c.storedOutputChannels != 0) {
        // A stored count of 0 leaves the choice to the device, so only a nonzero request is
        // compared exactly.
        EXPECT_EQ(outputChannels, c.storedOutputChannels);
      }
    } else {
      EXPECT_EQ(outputChannels, 0U);
    }
    EXPECT_EQ(inputChannels > 0, c.input);
    // The unknown direction is answered with the output's count, which is 0 in the input-only
    // case.
    EXPECT_EQ(backend->getChannelCount(AudioDeviceType::kUnknown), outputChannels);
    EXPECT_EQ(counter.outputChannels.load(), outputChannels);
    // The stride equals the channel count because samples are interleaved: with two channels, the
    // next sample of the same channel lies two floats further on.
    EXPECT_EQ(counter.outputStride.load(), outputChannels);
    EXPECT_EQ(counter.outputData.load(), c.output);
    EXPECT_EQ(counter.inputChannels.load(), inputChannels);
    EXPECT_EQ(counter.inputData.load(), c.input);

    // The expected value is put together from the getters, so getActiveConfig must agree with them
    // field by field, including an empty entry for a direction that is not selected.
    AudioBackendConfig active;
    active.inputDevice = backend->getDevice(AudioDeviceType::kAudioInput);
    active.outputDevice = backend->getDevice(AudioDeviceType::kAudioOutput);
    active.sampleRate = backend->getSampleRate();
    active.bufferSize = backend->getBufferSize();
    active.inputChannelCount = inputChannels;
    active.outputChannelCount = outputChannels;
    EXPECT_GT(active.sampleRate, 0U);
    EXPECT_GT(active.bufferSize, 0U);
    EXPECT_EQ(backend->getActiveConfig(), active);
    EXPECT_EQ(backend->getConfig(), config) << "the stored numbers keep their zeros";

    // A second start does not restart an open device; it fails until release() has been called.
    const Result<Nothing> again = backend->start();
    ASSERT_TRUE(again.hasError());
    EXPECT_EQ(again.error().message(), "Audio backend must be released");

    backend->release();
    ASSERT_FALSE(log.heard().empty());
    // Only the last notification is fixed here; whatever release sends before it is left open.
    EXPECT_EQ(log.heard().back(), Notification::kReleased);
    EXPECT_EQ(backend->getStatus(), AudioBackendStatus::kUninitialized);
    EXPECT_EQ(backend->getActiveConfig(), AudioBackendConfig{});
    EXPECT_EQ(backend->getBufferSize(), 0U);
    EXPECT_EQ(backend->getSampleRate(), 0U);
    EXPECT_EQ(backend->getChannelCount(AudioDeviceType::kAudioOutput), 0U);
    EXPECT_EQ(backend->getChannelCount(AudioDeviceType::kAudioInput), 0U);

    // The selections survive release, so the same devices open again without another setDevice.
    EXPECT_TRUE(backend->start());
    EXPECT_NE(backend->getStatus(), AudioBackendStatus::kUninitialized);
    backend->setStatusListener({});
    // The device is open again and the counter ends with this round, so the processor pointing to
    // it is taken out first.
    backend->setProcessor({});
  }
}

TEST_F(MiniAudioBackendTest, PlaybackDeliversPeriodsOnTheDeviceThread) {
  // Every call's frame count, in order; more calls than this fail the test.
  constexpr int kMaxCalls = 4096;
  auto frameCounts = std::make_unique<std::array<std::atomic<std::uint32_t>, kMaxCalls>>();
  std::atomic<int> calls{0};
  std::atomic<unsigned long long> frames{0};
  std::atomic<int> faults{0};
  const std::thread::id testThread = std::this_thread::get_id();
  MiniAudioBackend& device = *backend;
  backend->setProcessor([&](AudioBufferView<float> output, AudioBufferView<const float>) {
    // fetch_add gives each call an index of its own, which is also its slot in the array.
    const int call = calls.fetch_add(1);
    const bool fits = output.frameCount <= device.getBufferSize();
    const bool channels = output.channelCount == device.getChannelCount(AudioDeviceType::kAudioOutput);
    // Faults are only counted on the device thread and are checked on the test thread after
    // release. A faulty call adds neither a slot nor frames, so the two totals compared at the end
    // stay in step.
    if (call >= kMaxCalls || !fits || !channels || std::this_thread::get_id() == testThread) {
      ++faults;
      return;
    }
    (*frameCounts)[call] = output.frameCount;
    frames += output.frameCount;
  });
  ASSERT_NO_FATAL_FAILURE(startAndWait());
  // The result is kept and asserted only after release: leaving the test here on a timeout would
  // end the locals while the device still calls the processor that refers to them.
  const bool ran = waitUntil([&] { return calls.load() >= 20; });
  backend->release();

  ASSERT_TRUE(ran);
  EXPECT_EQ(faults.load(), 0);
  unsigned long long sum = 0;
  // calls also counts those beyond the array, so the loop stops at 4096 at the latest.
  for (int i = 0; i < std::min(calls.load(), kMaxCalls); ++i) {
    EXPECT_GT((*frameCounts)[i].load(), 0U);
    sum += (*frameCounts)[i];
  }
  EXPECT_EQ(frames.load(), sum);
}

TEST(MiniAudioBackendCallbackTest, FillsSilenceOrHandsTheProcessorItsViews) {
  MiniAudioBackend::Pimpl pimpl(std::vector<ma_backend>{ma_backend_null});
  // A value that is neither silence nor the input's 0.25 tells untouched samples from written
  // ones.
  constexpr float kMarker = 7.5f;
  struct Case {
    const char* name;
    std::uint32_t outputChannels;
    std::uint32_t inputChannels;
    std::uint32_t frames;
  };
  const Case cases[] = {
      {"stereo playback", 2, 0, 64},
      {"six channels, odd frame count", 6, 0, 33},
      {"duplex", 2, 1, 16},
      {"capture only", 0, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six channels and 33 frames give 198 samples in a vector of 199. Capture only gives 0
    // samples, leaving just the marker.
    const std::size_t outputSamples = std::size_t{c.outputChannels} * c.frames;
    // One marker past the end shows that nothing beyond the period is written.
    std::vector<float> output(outputSamples + 1, kMarker);
    std::vector<float> input(std::size_t{c.inputChannels} * c.frames, 0.25f);
    // A direction that is not in use is passed as null with 0 channels. The vector's own pointer
    // would not do, since the vector is never empty.
    float* const outputData = c.outputChannels != 0 ? output.data() : nullptr;
    const float* const inputData = c.inputChannels != 0 ? input.data() : nullptr;

    // Without a processor the whole period must become 0.0, and the marker behind it must stay.
    pimpl.setProcessor({});
    pimpl.processPeriod(outputData, c.outputChannels, inputData, c.inputChannels, c.frames);
    EXPECT_EQ(std::count(output.begin(), output.end() - 1, 0.0f), static_cast<long>(outputSamples));
    EXPECT_EQ(output.back(), kMarker);

    int called = 0;
    pimpl.setProcessor([&](AudioBufferView<float> out, AudioBufferView<const float> in) {
      ++called;
      // Equal pointers show that the processor works on the device's buffers directly and not on a
      // copy.
      EXPECT_EQ(out.data, outputData);
      EXPECT_EQ(out.stride, c.outputChannels);
      EXPECT_EQ(out.channelCount, c.outputChannels);
      EXPECT_EQ(out.frameCount, c.frames);
      EXPECT_EQ(in.data, inputData);
      EXPECT_EQ(in.stride, c.inputChannels);
      EXPECT_EQ(in.channelCount, c.inputChannels);
      // The frame count is set for an absent direction as well, so a processor must look at data
      // or channelCount before it reads.
      EXPECT_EQ(in.frameCount, c.frames);
    });
    std::fill(output.begin(), output.end(), kMarker);
    pimpl.processPeriod(outputData, c.outputChannels, inputData, c.inputChannels, c.frames);
    EXPECT_EQ(called, 1);
    // This processor writes nothing, so every marker must survive: the output is not cleared
    // beforehand, and a processor has to fill all of it itself.
    EXPECT_EQ(std::count(output.begin(), output.end(), kMarker), static_cast<long>(output.size()))
        << "the processor owns the output";
  }
}

TEST_F(MiniAudioBackendTest, ProcessorReplacedWhileTheDeviceRuns) {
  std::atomic<int> calls{0};
  ASSERT_NO_FATAL_FAILURE(startAndWait());
  std::thread replacer([&] {
    for (int i = 0; i < 1000; ++i) {
      // Each processor owns state of its own, destroyed when the next one replaces it.
      auto owned = std::make_shared<int>(i);
      // The lambda shares ownership of the integer and reads it during the call, so a processor
      // destroyed in the middle of its call would read freed memory.
      backend->setProcessor([&calls, owned](AudioBufferView<float> output, AudioBufferView<const float>) {
        std::fill_n(output.data, std::size_t{output.frameCount} * output.channelCount, static_cast<float>(*owned));
        ++calls;
      });
    }
  });
  replacer.join();
  // The replacing thread has ended, so the processor installed now is the last one, made with i =
  // 999; the count has to grow beyond this point.
  const int before = calls.load();
  EXPECT_TRUE(waitUntil([&] { return calls.load() > before; })) << "the last processor runs";
  backend->release();
}

TEST_F(MiniAudioBackendTest, ReleaseWaitsForASlowProcessorAndEndsItsCalls) {
  std::atomic<bool> entered{false};
  std::atomic<bool> released{false};
  std::atomic<int> callsAfterRelease{0};
  backend->setProcessor([&](AudioBufferView<float>, AudioBufferView<const float>) {
    if (released.load()) {
      ++callsAfterRelease;
    }
    // Set before the sleep, so the test thread calls release while this call is still in progress.
    entered = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  ASSERT_NO_FATAL_FAILURE(startAndWait());
  ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
  backend->release();
  // Set as soon as release returns; a call that begins later finds it true and is counted.
  released = true;
  EXPECT_EQ(backend->getStatus(), AudioBackendStatus::kUninitialized);
  // The device thread has ended; nothing can call the processor any more.
  backend.reset();
  EXPECT_EQ(callsAfterRelease.load(), 0);
}

TEST_F(MiniAudioBackendTest, ListenerReplacedWhileTheDeviceStartsAndStops) {
  std::atomic<bool> stop{false};
  std::atomic<int> heard{0};
  std::atomic<bool> removed{false};
  std::atomic<int> heardAfterRemoval{0};
  std::thread replacer([&] {
    while (!stop.load()) {
      auto owned = std::make_shared<int>(1);
      // Each listener owns the value it adds, so one destroyed while it is being notified would
      // read freed memory.
      backend->setStatusListener([&heard, owned](Notification) { heard += *owned; });
    }
    backend->setStatusListener([&](Notification) {
      if (removed.load()) {
        ++heardAfterRemoval;
      }
    });
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(backend->start());
    // Release follows without a wait for kStarted, so it can meet a device that is still starting
    // while listeners are being exchanged.
    backend->release();
  }
  stop = true;
  // Joined before the listener is removed; otherwise the thread could install its last listener
  // after the removal.
  replacer.join();
  backend->setStatusListener({});
  // The final start and release send notifications with no listener set, so a listener still kept
  // somewhere would be counted.
  removed = true;
  ASSERT_TRUE(backend->start());
  backend->release();
  backend.reset();
  EXPECT_EQ(heardAfterRemoval.load(), 0);
}

TEST_F(MiniAudioBackendTest, ListenerReadsTheNewDeviceOnInitialized) {
  struct Reading {
    std::uint32_t bufferSize = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
  };
  std::vector<Reading> readings;  // written on the thread of start only
  MiniAudioBackend& device = *backend;
  backend->setStatusListener([&](Notification notification) {
    if (notification == Notification::kInitialized) {
      readings.push_back({device.getBufferSize(), device.getChannelCount(AudioDeviceType::kAudioOutput),
                          device.getSampleRate()});
    }
  });
  const std::array<std::uint32_t, 2> rates = {48000, 22050};
  // Rate and channel count both differ between the rounds, 48000 with two channels and then 22050
  // with one, so values left from the first device would show in the second.
  for (std::uint32_t rate : rates) {
    SCOPED_TRACE(rate);
    AudioBackendConfig config = AudioBackendConfig::defaultConfig();
    config.sampleRate = rate;
    config.outputChannelCount = rate == 48000 ? 2 : 1;
    ASSERT_TRUE(backend->applyConfig(config));
    ASSERT_TRUE(backend->start());
    // There is no wait here: kInitialized must reach the listener before start returns, with the
    // getters already answering for the new device.
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings.back().sampleRate, rate);
    EXPECT_EQ(readings.back().channels, config.outputChannelCount);
    EXPECT_EQ(readings.back().bufferSize, backend->getBufferSize());
    EXPECT_GT(readings.back().bufferSize, 0U);
    backend->release();
  }
  backend->setStatusListener({});
  // Two starts must give exactly two readings, so each start sends kInitialized once.
  EXPECT_EQ(readings.size(), rates.size());
}

TEST_F(MiniAudioBackendTest, DestructionReleasesTwiceAndEndsProcessorCalls) {
  std::atomic<bool> destroyed{false};
  std::atomic<int> callsAfterDestruction{0};
  PeriodCounter counter;
  AudioBackend::Processor counting = counter.processor();
  backend->setProcessor([&](AudioBufferView<float> output, AudioBufferView<const float> input) {
    if (destroyed.load()) {
      ++callsAfterDestruction;
    }
    counting(output, input);
  });
  ASSERT_NO_FATAL_FAILURE(startAndWait());
  ASSERT_TRUE(counter.waitForCalls(1));
  backend.reset();
  // Set only after the destructor has returned, so any call that sees it came from a device that
  // outlived the backend.
  destroyed = true;

  const std::vector<Notification> heard = log.heard();
  // Guards the index below, which would wrap around for a shorter list.
  ASSERT_GE(heard.size(), 2U);
  EXPECT_EQ(heard[heard.size() - 2], Notification::kReleased);
  EXPECT_EQ(heard.back(), Notification::kReleased);
  // Destroying a running backend sends kReleased twice, as the last two entries; a listener must
  // therefore accept a release when nothing is open any more.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Notification::kReleased), 2);
  EXPECT_EQ(callsAfterDestruction.load(), 0);
}

}  // namespace
}  // namespace fyrne::audio
