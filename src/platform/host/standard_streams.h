// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// Gives each of the descriptors 0, 1 and 2 that is closed the null device (read on 0, write on
/// 1 and 2). Called first thing in main, before anything is opened: a file opened later can then
/// never become the keyboard, the console or the notices. False when a closed one could not be
/// given it.
bool OpenMissingStandardStreams();

}  // namespace corvane
