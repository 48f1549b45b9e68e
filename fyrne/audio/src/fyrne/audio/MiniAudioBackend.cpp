/*
 * Drives sound devices through miniaudio: it lists and selects them, opens the selection and
 * passes each period to a replaceable processor. Selecting a device releases an open one, and
 * start() opens what is selected, so the order is select, start, release. m_apiLock guards control
 * calls, m_dataLock the processor during a period, and m_listenerLock the status listener;
 * release() takes them in that order. The numbers of the open device are kept apart, so they can
 * be read without a lock. MiniAudioBackend itself forwards to its Pimpl.
 */
#include "fyrne/audio/MiniAudioBackend.h"

#include <algorithm>
#include <string>
#include <utility>

#include "fyrne/StringId.h"
#include "fyrne/audio/MiniAudioBackendPimpl.h"

namespace fyrne::audio {

namespace {

using StatusNotification = AudioBackend::StatusNotification;

// Called on the device thread. pUserData is the Pimpl that start() stored in the device settings,
// and the casts to float hold because start() asks for 32-bit float samples in both directions.
void onDeviceData(ma_device* device, void* output, const void* input, ma_uint32 frameCount) {
  // A direction the device does not have keeps its zeroed channel count.
  static_cast<MiniAudioBackend::Pimpl*>(device->pUserData)
      ->processPeriod(static_cast<float*>(output), device->playback.channels, static_cast<const float*>(input),
                      device->capture.channels, frameCount);
}

// Translates the library's notices into the back end's own. kInitialized and kReleased do not pass
// through here; start() and release() send those themselves.
void onDeviceNotification(const ma_device_notification* notification) {
  StatusNotification forwarded;
  switch (notification->type) {
    case ma_device_notification_type_started:
      forwarded = StatusNotification::kStarted;
      break;
    case ma_device_notification_type_stopped:
      forwarded = StatusNotification::kStopped;
      break;
    case ma_device_notification_type_unlocked:
      forwarded = StatusNotification::kUnlocked;
      break;
    default:  // rerouted and interruptions are not forwarded
      return;
  }
  static_cast<MiniAudioBackend::Pimpl*>(notification->pDevice->pUserData)->notify(forwarded);
}

}  // namespace

// ---- private part ---------------------------------------------------------------------------

MiniAudioBackend::Pimpl::Pimpl(std::optional<std::vector<ma_backend>> backends) : m_backends(std::move(backends)) {
  // An empty list names no back end; the library would read a null list as its default one.
  if (m_backends && m_backends->empty()) {
    // create() with an empty list of names lands here, and no library context is opened.
    return;
  }
  m_initialised = ma_context_init(backendList(), backendCount(), nullptr, &m_context) == MA_SUCCESS;
}

MiniAudioBackend::Pimpl::~Pimpl() {
  // The device is stopped first, because its callback uses the processor and the locks that are
  // about to be destroyed.
  release();
  if (m_initialised) {
    ma_context_uninit(&m_context);
  }
}

// A null list means the library's default back ends, which is what create() without names asks
// for.
const ma_backend* MiniAudioBackend::Pimpl::backendList() const {
  return m_backends ? m_backends->data() : nullptr;
}

ma_uint32 MiniAudioBackend::Pimpl::backendCount() const {
  return m_backends ? static_cast<ma_uint32>(m_backends->size()) : 0;
}

AudioBackendStatus MiniAudioBackend::Pimpl::getStatus() const {
  if (!m_initialised) {
    return AudioBackendStatus::kUnavailable;
  }
  // getActiveConfig, setDevice and start call this while they hold m_apiLock, so the lock has to
  // allow being taken again by the same thread.
  std::lock_guard api(m_apiLock);
  switch (ma_device_get_state(&m_device)) {
    case ma_device_state_uninitialized:
      return AudioBackendStatus::kUninitialized;
    case ma_device_state_stopped:
      return AudioBackendStatus::kInactive;
    default:  // started, starting, stopping
      return AudioBackendStatus::kActive;
  }
}

AudioBackendConfig MiniAudioBackend::Pimpl::getConfig() const {
  std::lock_guard api(m_apiLock);
  return m_config;
}

// Stores the settings and selects both devices. If both selections already match, an open device
// is left as it is, and new rate, buffer or channel numbers are read by the next start().
Result<Nothing> MiniAudioBackend::Pimpl::applyConfig(const AudioBackendConfig& config) {
  std::lock_guard api(m_apiLock);
  if (config == m_config) {
    return {};
  }
  m_config = config;
  // Both directions are tried even if the input fails, so a missing microphone does not keep the
  // output from being selected. When both fail, the input's error is returned.
  Result<Nothing> input = setDevice(AudioDeviceType::kAudioInput, config.inputDevice);
  Result<Nothing> output = setDevice(AudioDeviceType::kAudioOutput, config.outputDevice);
  return input ? output : input;
}

// Reports what was really opened, not what was asked for: with a requested rate of 0, this gives
// the device's actual rate. Unless the status is kActive the result is a default-made
// configuration.
AudioBackendConfig MiniAudioBackend::Pimpl::getActiveConfig() const {
  std::lock_guard api(m_apiLock);
  if (getStatus() != AudioBackendStatus::kActive) {
    return {};
  }
  AudioBackendConfig active;
  active.inputDevice = m_input;
  active.outputDevice = m_output;
  active.sampleRate = m_sampleRate.load();
  active.bufferSize = m_bufferSize.load();
  active.inputChannelCount = m_captureChannels.load();
  active.outputChannelCount = m_playbackChannels.load();
  return active;
}

// The spans point into storage owned by the library context, which the next listing replaces.
// Callers therefore hold m_apiLock until they have finished reading them.
bool MiniAudioBackend::Pimpl::listDevices(std::span<ma_device_info>& playback, std::span<ma_device_info>& capture) const {
  ma_device_info* playbackInfos = nullptr;
  ma_device_info* captureInfos = nullptr;
  ma_uint32 playbackCount = 0;
  ma_uint32 captureCount = 0;
  if (ma_context_get_devices(&m_context, &playbackInfos, &playbackCount, &captureInfos, &captureCount) != MA_SUCCESS) {
    return false;
  }
  playback = {playbackInfos, playbackCount};
  capture = {captureInfos, captureCount};
  return true;
}

Array<AudioDeviceDetails> MiniAudioBackend::Pimpl::getDevices(AudioDeviceType type) const {
  Array<AudioDeviceDetails> devices;
  if (!m_initialised) {
    return devices;
  }
  std::lock_guard api(m_apiLock);
  std::span<ma_device_info> playback;
  std::span<ma_device_info> capture;
  if (!listDevices(playback, capture)) {
    return devices;
  }
  // A type that is neither input nor output leaves this span empty, and the result is an empty
  // list.
  std::span<ma_device_info> infos;
  if (type == AudioDeviceType::kAudioInput) {
    infos = capture;
  } else if (type == AudioDeviceType::kAudioOutput) {
    infos = playback;
  }
  for (const ma_device_info& info : infos) {
    if (info.name[0] != '\0') {
      devices.push_back(makeDeviceDetails(info, type));
    }
  }
  return devices;
}

std::optional<AudioDeviceDetails> MiniAudioBackend::Pimpl::getDevice(AudioDeviceType type) const {
  std::lock_guard api(m_apiLock);
  switch (type) {
    case AudioDeviceType::kAudioInput:
      return m_input;
    case AudioDeviceType::kAudioOutput:
      return m_output;
    default:
      return std::nullopt;
  }
}

// Selects a device by its details. An open device is released on a change and not reopened, so the
// caller has to call start() again.
Result<Nothing> MiniAudioBackend::Pimpl::setDevice(AudioDeviceType type, std::optional<AudioDeviceDetails> wanted) {
  if (!m_initialised) {
    return "Audio support not available";
  }
  std::lock_guard api(m_apiLock);
  const bool isInput = type == AudioDeviceType::kAudioInput;
  const bool isOutput = type == AudioDeviceType::kAudioOutput;
  std::optional<AudioDeviceDetails>* selection = isInput ? &m_input : isOutput ? &m_output : nullptr;
  // Choosing the present device again leaves it running, without a gap in the sound.
  if (selection != nullptr && *selection == wanted) {
    return {};
  }
  if (getStatus() != AudioBackendStatus::kUninitialized) {
    release();
    if (getStatus() != AudioBackendStatus::kUninitialized) {
      return "Failed to release device";
    }
  }
  std::span<ma_device_info> playback;
  std::span<ma_device_info> capture;
  if (!listDevices(playback, capture) || selection == nullptr || !wanted) {
    return "Audio device not available";
  }
  std::optional<ma_device_id>& id = isInput ? m_inputId : m_outputId;
  // Clearing before the search means that a device which is not found leaves this direction
  // unselected, and start() then opens without it.
  selection->reset();
  id.reset();
  for (const ma_device_info& info : isInput ? capture : playback) {
    // The first entry that fits wins. A saved default device whose name is gone falls back to the
    // present default, while one not marked as default has to match by name.
    if (std::string_view(info.name) == wanted->name || (wanted->isDefault && info.isDefault)) {
      // The identifier is copied, since the listing it comes from lasts only until the next one.
      id = info.id;
      *selection = makeDeviceDetails(info, type);
      return {};
    }
  }
  return "Audio device not available";
}

// This getter and the two below load stored numbers without m_apiLock. release() holds that lock
// while it waits for the data callback to end, so a callback waiting for the lock here would block
// both. Types other than input get the playback count.
std::uint32_t MiniAudioBackend::Pimpl::getChannelCount(AudioDeviceType type) const {
  return type == AudioDeviceType::kAudioInput ? m_captureChannels.load() : m_playbackChannels.load();
}

std::uint32_t MiniAudioBackend::Pimpl::getSampleRate() const {
  return m_sampleRate.load();
}

std::uint32_t MiniAudioBackend::Pimpl::getBufferSize() const {
  return m_bufferSize.load();
}

// Records the numbers of the device just opened, with 0 channels for a direction it lacks. A
// playback device with an internal period of 441 frames and a callback block of 480 stores a
// buffer size of 480.
void MiniAudioBackend::Pimpl::keepDeviceNumbers(ma_device_type type) {
  const bool playback = type == ma_device_type_playback || type == ma_device_type_duplex;
  const bool capture = type == ma_device_type_capture || type == ma_device_type_duplex;
  m_playbackChannels.store(playback ? m_device.playback.channels : 0);
  m_captureChannels.store(capture ? m_device.capture.channels : 0);
  m_sampleRate.store(m_device.sampleRate);
  // The larger internal period; but the callback's fixed-size block is counted at our rate and
  // may exceed it when the library converts the rate or the driver rounds the period, and
  // processors size their buffers from this number.
  m_bufferSize.store(std::max({playback ? m_device.playback.internalPeriodSizeInFrames : 0,
                               capture ? m_device.capture.internalPeriodSizeInFrames : 0,
                               playback ? m_device.playback.intermediaryBufferCap : 0,
                               capture ? m_device.capture.intermediaryBufferCap : 0}));
}

void MiniAudioBackend::Pimpl::clearDeviceNumbers() {
  m_playbackChannels.store(0);
  m_captureChannels.store(0);
  m_sampleRate.store(0);
  m_bufferSize.store(0);
}

Result<Nothing> MiniAudioBackend::Pimpl::start() {
  std::lock_guard api(m_apiLock);
  // A device that is open but stopped is refused too; release() has to come first.
  if (getStatus() != AudioBackendStatus::kUninitialized) {
    return "Audio backend must be released";
  }
  ma_device_type type;
  if (m_outputId && m_inputId) {
    type = ma_device_type_duplex;
  } else if (m_outputId) {
    type = ma_device_type_playback;
  } else if (m_inputId) {
    type = ma_device_type_capture;
  } else {
    // This counts as success, but the status stays kUninitialized and no notice is sent.
    return {};  // nothing selected: stay silent without a device
  }

  // Everything not set here keeps the library's defaults: shared mode, low latency, its period
  // count, linear resampling, and an output buffer cleared before each callback.
  ma_device_config config = ma_device_config_init(type);
  if (m_outputId) {
    config.playback.pDeviceID = &*m_outputId;
    config.playback.format = ma_format_f32;
    config.playback.channels = m_config.outputChannelCount;  // 0: the device's own
  }
  if (m_inputId) {
    config.capture.pDeviceID = &*m_inputId;
    config.capture.format = ma_format_f32;
    config.capture.channels = m_config.inputChannelCount;
  }
  // Zero is skipped, which leaves the value from ma_device_config_init in place.
  if (m_config.sampleRate != 0) {
    config.sampleRate = m_config.sampleRate;
  }
  if (m_config.bufferSize != 0) {
    config.periodSizeInFrames = m_config.bufferSize;
  }
  config.dataCallback = &onDeviceData;
  config.notificationCallback = &onDeviceNotification;
  config.pUserData = this;
  // The device gets a context of its own over the listing context's list of back ends.
  if (ma_device_init_ex(backendList(), backendCount(), nullptr, &config, &m_device) != MA_SUCCESS) {
    return "Failed to initialize device";
  }
  // The identifiers are only read while opening; the kept settings do not point at them.
  config.playback.pDeviceID = nullptr;
  config.capture.pDeviceID = nullptr;
  m_deviceConfig = config;
  // The numbers are stored before the notice and before the device starts, so a listener or the
  // first period already finds the right rate and buffer size.
  keepDeviceNumbers(type);
  notify(StatusNotification::kInitialized);

  // On failure the device stays open but stopped, with the status kInactive, so release() is
  // needed before another start().
  if (ma_device_start(&m_device) != MA_SUCCESS) {
    return "Failed to start device";
  }
  // Zeros in the kept settings are replaced by what the device chose: a requested rate of 0
  // becomes 48000 on a device opened at 48000.
  if (m_deviceConfig.playback.channels == 0) {
    m_deviceConfig.playback.channels = m_device.playback.channels;
  }
  if (m_deviceConfig.capture.channels == 0) {
    m_deviceConfig.capture.channels = m_device.capture.channels;
  }
  if (m_deviceConfig.sampleRate == 0) {
    m_deviceConfig.sampleRate = m_device.sampleRate;
  }
  return {};
}

void MiniAudioBackend::Pimpl::release() {
  if (!m_initialised) {
    return;
  }
  std::lock_guard api(m_apiLock);
  // Stopping waits for the device thread to leave the data callback, which takes the data
  // lock: stop first, outside it. Without a device this does nothing.
  ma_device_stop(&m_device);
  // With the device stopped, this lock keeps setProcessor() out while the device is taken down.
  std::lock_guard data(m_dataLock);
  ma_device_uninit(&m_device);
  clearDeviceNumbers();
  // Sent even when no device was open, so a listener can hear it twice in a row. It runs with all
  // three locks held and must not wait for a thread that needs one of them.
  notify(StatusNotification::kReleased);
}

void MiniAudioBackend::Pimpl::setProcessor(Processor processor) {
  {
    // The lock is held just for the swap, so the device thread waits briefly at most. Once it is
    // released, no period runs the previous processor.
    std::lock_guard data(m_dataLock);
    std::swap(m_processor, processor);
  }
  // The previous processor is destroyed here, outside the lock.
}

void MiniAudioBackend::Pimpl::setStatusListener(StatusListener listener) {
  std::shared_ptr<const StatusListener> replacement;
  // An empty listener is stored as a null pointer, so notify() has a single test to make.
  if (listener) {
    replacement = std::make_shared<const StatusListener>(std::move(listener));
  }
  // The guard is declared after `replacement` and so is destroyed before it: the old listener goes
  // away with the lock already released.
  std::lock_guard guard(m_listenerLock);
  std::swap(m_listener, replacement);
}

void MiniAudioBackend::Pimpl::processPeriod(float* output, std::uint32_t outputChannels, const float* input,
                                            std::uint32_t inputChannels, std::uint32_t frameCount) {
  // Held for the whole period, which is why setProcessor() cannot swap out a processor in
  // mid-call.
  std::lock_guard data(m_dataLock);
  if (m_processor) {
    m_processor(AudioBufferView<float>{output, outputChannels, outputChannels, frameCount},
                AudioBufferView<const float>{input, inputChannels, inputChannels, frameCount});
  } else if (output != nullptr) {
    // Without a processor the output is silence: 480 frames of 2 channels make 960 zeros. Widening
    // before the multiplication keeps large counts from wrapping at 32 bits. A capture-only device
    // has no output to fill.
    std::fill_n(output, static_cast<std::size_t>(frameCount) * outputChannels, 0.0f);
  }
}

void MiniAudioBackend::Pimpl::notify(StatusNotification notification) {
  // The lock stays held during the call, so setStatusListener() on another thread returns only
  // after a running listener has finished.
  std::lock_guard guard(m_listenerLock);
  // A copy, so that a listener replacing itself stays alive until it returns.
  const std::shared_ptr<const StatusListener> listener = m_listener;
  if (listener) {
    (*listener)(notification);
  }
}

// The id depends on the name alone, so two devices with the same name get the same id. The type is
// taken from the caller, since the library's entry does not tell which list it came from.
AudioDeviceDetails MiniAudioBackend::Pimpl::makeDeviceDetails(const ma_device_info& info, AudioDeviceType type) {
  AudioDeviceDetails details;
  details.name = info.name;
  // The name hash as StringId computes it; device names may hold blanks, which StringId refuses.
  details.id = fyrne::detail::fnv1a32Signed(details.name, fyrne::detail::kFnv32OffsetBasis);
  details.isDefault = info.isDefault != MA_FALSE;
  details.isPhysical = true;
  details.deviceType = type;
  return details;
}

// ---- back end -------------------------------------------------------------------------------

MiniAudioBackend::MiniAudioBackend(std::unique_ptr<Pimpl> pimpl) : m_pimpl(std::move(pimpl)) {}

std::unique_ptr<MiniAudioBackend> MiniAudioBackend::create() {
  return adopt(std::make_unique<Pimpl>(std::nullopt));
}

// One unknown name rejects the whole list with a null result. The order of the names is kept in
// the list given to the library.
std::unique_ptr<MiniAudioBackend> MiniAudioBackend::create(std::span<const std::string_view> backendNames) {
  std::vector<ma_backend> backends;
  for (std::string_view name : backendNames) {
    ma_backend backend;
    if (ma_get_backend_from_name(std::string(name).c_str(), &backend) != MA_SUCCESS) {
      return nullptr;
    }
    backends.push_back(backend);
  }
  return adopt(std::make_unique<Pimpl>(std::move(backends)));
}

std::unique_ptr<MiniAudioBackend> MiniAudioBackend::adopt(std::unique_ptr<Pimpl> pimpl) {
  // The constructor is called with `new` because std::make_unique cannot reach it when it is not
  // public.
  std::unique_ptr<MiniAudioBackend> backend(new MiniAudioBackend(std::move(pimpl)));
  if (backend->getStatus() == AudioBackendStatus::kUnavailable) {
    return nullptr;
  }
  // Without a default playback device the output selection stays empty: no error to report.
  (void)backend->applyConfig(AudioBackendConfig::defaultConfig());
  return backend;
}

// Releases while m_pimpl is still whole; the Pimpl's destructor then releases once more, which is
// harmless without a device.
MiniAudioBackend::~MiniAudioBackend() {
  m_pimpl->release();
}

std::string_view MiniAudioBackend::getName() const {
  return "MiniAudio";
}

AudioBackendStatus MiniAudioBackend::getStatus() const {
  return m_pimpl->getStatus();
}

AudioBackendConfig MiniAudioBackend::getConfig() const {
  return m_pimpl->getConfig();
}

Result<Nothing> MiniAudioBackend::applyConfig(const AudioBackendConfig& config) {
  return m_pimpl->applyConfig(config);
}

AudioBackendConfig MiniAudioBackend::getActiveConfig() const {
  return m_pimpl->getActiveConfig();
}

Array<AudioDeviceDetails> MiniAudioBackend::getDevices(AudioDeviceType type) const {
  return m_pimpl->getDevices(type);
}

std::optional<AudioDeviceDetails> MiniAudioBackend::getDevice(AudioDeviceType type) const {
  return m_pimpl->getDevice(type);
}

Result<Nothing> MiniAudioBackend::setDevice(AudioDeviceType type, std::optional<AudioDeviceDetails> device) {
  return m_pimpl->setDevice(type, std::move(device));
}

std::uint32_t MiniAudioBackend::getChannelCount(AudioDeviceType type) const {
  return m_pimpl->getChannelCount(type);
}

std::uint32_t MiniAudioBackend::getSampleRate() const {
  return m_pimpl->getSampleRate();
}

std::uint32_t MiniAudioBackend::getBufferSize() const {
  return m_pimpl->getBufferSize();
}

// adopt() selects devices but opens none, so a new back end is silent until this call.
Result<Nothing> MiniAudioBackend::start() {
  return m_pimpl->start();
}

// The selected devices, the settings and the processor are kept, so start() can open the same
// devices again.
void MiniAudioBackend::release() {
  m_pimpl->release();
}

void MiniAudioBackend::setProcessor(Processor processor) {
  m_pimpl->setProcessor(std::move(processor));
}

void MiniAudioBackend::setStatusListener(StatusListener listener) {
  m_pimpl->setStatusListener(std::move(listener));
}

}  // namespace fyrne::audio
