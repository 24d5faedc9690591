// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

#include "driver/run_observer.h"
#include "driver/settings.h"
#include "driver/settings_file.h"

namespace corvane {

/// How much of a titles file's start decides its encoding: far more than a disc's titles take.
inline constexpr size_t kTitlesEncodingLookahead = 64 * 1024;

/// The encoding corvane reads a titles file in whose start is `head` (`more_follows`: the file
/// goes on beyond it): the one its byte-order mark names (UTF-8, UTF-16 little or big end
/// first); CSCodePage's code page when a line of the settings file sets it (`source`, as
/// ReadSettings filled it); else the code page GuessEncoding finds the likeliest under `locale`,
/// or CSCodePage's default where the bytes cannot tell.
TitlesEncoding TitlesEncodingOf(std::string_view head, bool more_follows, const Settings& settings,
                                const SettingsSource& source, std::string_view locale);

/// The byte-order mark the file begins with when its encoding was found by one; empty when not.
std::string_view ByteOrderMarkOf(const TitlesEncoding& encoding);

}  // namespace corvane
