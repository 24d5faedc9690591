// SPDX-License-Identifier: MIT
#pragma once

namespace corvane {

/// Gives each of the descriptors 0, 1 and 2 that is closed the null device, so that a file
/// opened later can never become the keyboard, the console or the notices. Called first thing
/// in main, before anything is opened. A closed standard input and output stay as useless as
/// they were: the null device is opened the other way round (write-only on 0, read-only on 1),
/// so a read of "-" and a write of the console fail as they would on the closed descriptor
/// (EBADF) and are reported, instead of reading an empty file or writing into nothing. A closed
/// standard error takes the null device for writing: its messages have nowhere to go anyway.
/// False when a closed one could not be given it.
bool OpenMissingStandardStreams();

}  // namespace corvane
