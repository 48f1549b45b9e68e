// The message a later process of the application hands to the first through the single-instance
// channel: raw bytes put on the channel's queue as another process would, then taken by the
// first instance's poll. Whatever poll passes on is an AppStartEvent whose text reads back the
// same.

#include <stdlib.h>

#include <boost/interprocess/ipc/message_queue.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "Check.h"
#include "GuiHost.h"
#include "fyrne/EventManager.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/backend/SingleInstanceChannel.h"
#include "fyrne/gui/events/AppStartEvent.h"

namespace {

namespace ipc = boost::interprocess;
using fyrne::gui::events::AppStartEvent;

std::optional<AppStartEvent> gDelivered;

void onStart(const fyrne::Any& event) {
  const AppStartEvent* start = event.tryGet<AppStartEvent>();
  fuzzing::check(start != nullptr);
  gDelivered = *start;
}

// The first instance of an application of its own (the process id in its name, in a runtime
// folder of its own), and the queue as a later process opens it.
struct Channel {
  Channel() {
    fuzzing::bindGuiTypes();
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-hand-over-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
    first = std::make_unique<fyrne::gui::backend::SingleInstanceChannel>(
        ("fuzz.hand-over." + std::to_string(getpid())).c_str(), nullptr);
    fuzzing::check(first->isFirstInstance() && !first->failed());
    queue = std::make_unique<ipc::message_queue>(ipc::open_only, first->queueName().c_str());
    events.connect<AppStartEvent, &onStart>();
  }
  ~Channel() {
    queue.reset();
    first.reset();
  }

  std::unique_ptr<fyrne::gui::backend::SingleInstanceChannel> first;
  std::unique_ptr<ipc::message_queue> queue;
  fyrne::EventManager events;
};

Channel& channel() {
  static Channel instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)channel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Channel& c = channel();
  if (size > c.queue->get_max_msg_size()) {
    return 0;
  }
  fuzzing::check(c.queue->try_send(data, size, 0));
  gDelivered.reset();
  c.first->poll(c.events);
  c.events.flush();
  if (!gDelivered) {
    return 0;
  }
  const fyrne::Result<std::string> text = fyrne::Serializer::anyToText(fyrne::Any(*gDelivered));
  fuzzing::check(text.hasValue());
  const fyrne::Result<fyrne::Any> again = fyrne::Serializer::anyFromText(*text);
  fuzzing::check(again.hasValue());
  const AppStartEvent* read = again->tryGet<AppStartEvent>();
  fuzzing::check(read != nullptr && read->isAdditionalInstance == gDelivered->isAdditionalInstance &&
                 read->args == gDelivered->args);
  return 0;
}
