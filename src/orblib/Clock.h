#pragma once

#include <cstdint>

namespace orblib {

// Milliseconds since the library was loaded, counting on across wraps of the
// 32-bit millisecond counter underneath. Any thread may call it.
uint64_t GetTickCount64ms();

// The 32-bit millisecond counter (CLOCK_MONOTONIC in ms by default).
using TickSource = uint32_t (*)();

// Replaces the counter (tests drive wraps this way) and restarts the clock from the
// source's current value; null restores the monotonic clock.
void SetTickSource(TickSource source);

uint32_t MonotonicTickCount32();

}  // namespace orblib
