// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>

namespace corvane {

/// Waits until the absolute CLOCK_MONOTONIC instant `deadline`: a sleep to `spin_ns` before it,
/// then a spin on the clock for the rest, since a sleeping thread wakes tens of microseconds
/// after its deadline and the spin takes that up. A `spin_ns` of 0 only sleeps; a deadline
/// already past returns at once.
void WaitUntil(const timespec& deadline, int64_t spin_ns);

}  // namespace corvane
