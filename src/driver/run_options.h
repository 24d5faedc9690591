// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "driver/track_list.h"

namespace corvane {

/// What the command line's options change in the program's run. The defaults are the run the DOS
/// program makes: every title of the file, in the file's order.
struct RunOptions {
  /// --tracks: only the titles of these tracks are sent, each exactly as a whole run sends it, and
  /// then the closing stop; the console shows only them. An item that selects no title of the
  /// file is a usage error, found before the first code.
  std::optional<TrackList> tracks;
};

}  // namespace corvane
