#pragma once

// The events of the system loop. They carry no data: listeners react to the moment alone.

namespace fyrne::core::events {

// Dispatched once when a System starts, after its modules have started.
struct StartEvent {};

// Dispatched at the beginning of every System tick, before the modules update.
struct TickEvent {};

// Dispatched when a System stops, before its modules shut down.
struct ShutdownEvent {};

}  // namespace fyrne::core::events
