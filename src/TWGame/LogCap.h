// The most a log file of one run may hold, whatever a peer makes the program
// report: the text logs and the event log both stop there.
#pragma once

#include <cstdint>

namespace tovi::tw {

inline constexpr uint64_t c_maxLogFileBytes = uint64_t(64) << 20;

} // namespace tovi::tw
