// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace corvane {

/// Waits out a code that a device times itself: until `length_us` has passed since `start_ns`
/// (CLOCK_MONOTONIC), or until now when the device said it was done later than that, and then
/// `space_after_us`, the code's trailing space, which no device sends. A signal does not cut the
/// wait short: the code is on its way and the deck must see the whole space after it.
void WaitOutCode(int64_t start_ns, int64_t length_us, uint32_t space_after_us);

}  // namespace corvane
