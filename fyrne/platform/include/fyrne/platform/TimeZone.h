#pragma once

namespace fyrne::platform {

// Loads the local time zone (tzset) once per process. glibc sets its time-zone state up on the
// first local-time conversion, and that set-up is not safe when several threads reach it at
// once; this runs before main and is called again, at no cost, before threads are started.
void loadTimeZone() noexcept;

}  // namespace fyrne::platform
