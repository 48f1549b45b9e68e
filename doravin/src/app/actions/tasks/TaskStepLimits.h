#pragma once

namespace qeth::app::actions {

// Free space must exceed what a task needs by this margin, in bytes.
inline constexpr unsigned long long kSpaceMargin = 1048576;
// A task step's progress goes out at most this often, in seconds.
inline constexpr double kReportInterval = 0.25;

}  // namespace qeth::app::actions
